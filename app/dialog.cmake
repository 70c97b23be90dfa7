# vantrel: the desktop dialog (wxWidgets).
