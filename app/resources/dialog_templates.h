// The dialog templates 100 (About box) and 102 (main dialog), the main
// dialog's combo-box initialisation data and the string table, as data.
// Positions and sizes are dialog units of the template's font.
#pragma once

#include <span>

enum class ControlKind {
    Static,         // left-aligned text
    Icon,           // icon static showing icon 128
    Edit,           // single-line edit; read-only where the template says so
    PushButton,     //
    DefPushButton,  // the dialog's default button
    ComboBox,       // drop-down list, not sorted; height includes the list
    AutoCheckBox,   //
};

struct ControlTemplate {
    int id;  // -1 for controls nobody addresses
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, width, height;
    bool readOnly = false;
};

struct DialogTemplate {
    int id;
    const char* caption;   // UTF-8
    const char* faceName;  // the font the units are measured in
    int pointSize;
    int width, height;
    std::span<const ControlTemplate> controls;  // creation order = tab order
};

struct ComboInitData {
    int controlId;
    std::span<const char* const> items;
};

// Template 102 and its combo items (resource type 240, number 102).
const DialogTemplate& MainDialogTemplate();
std::span<const ComboInitData> MainDialogComboItems();

// Template 100.
const DialogTemplate& AboutDialogTemplate();

// The string table: the text of `id` in UTF-8, empty when there is none.
const char* LoadResourceString(int id);

// The face that stands in for the templates' "ＭＳ Ｐゴシック" on this platform:
// metric-compatible, so labels fit the template's rectangles.
inline constexpr const char* templateFaceName = "IPAPGothic";
