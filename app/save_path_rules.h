// The rules of the file dialogs that the desktop's choosers do not apply by
// themselves: the save dialog's initial name, its default extension and the
// filter patterns. Paths are in the file-name encoding, filters in UTF-8.
#pragma once

#include <string>

// The last component of the input path followed by "_QRCODE"; the input's own
// extension stays in it ("/data/report.pdf" gives "report.pdf_QRCODE").
std::string InitialSaveFileName(const std::string& inputPath);

// The folder that holds `path` ("/data/report.pdf" gives "/data", "/x" gives
// "/"); empty for a bare name.
std::string ParentFolder(const std::string& path);

// The path the save dialog stands for: `chosen` with ".<defaultExtension>"
// appended when the selected filter entry is not an all-files entry and the
// chosen name has no extension of its own (letters and digits after its last
// dot).
std::string CompleteSavePath(const std::string& chosen, const std::string& filter, int filterIndex,
                             const std::string& defaultExtension);

// A filter "text|pattern|text|pattern|" as the desktop's chooser takes it:
// texts kept as they stand, the trailing bar dropped and every all-files
// pattern ("*.*", which the chooser would match only against names with a dot)
// widened to "*".
std::string ChooserWildcard(const std::string& filter);
