/*
 * Holds both dialogs, the combo items and the strings as constant tables and hands them out by
 * reference, span or pointer. The tables have static storage, so what the accessors return stays
 * valid for the whole run. Combo items are tied to their controls by control id alone.
 */
#include "dialog_templates.h"

#include "resource_ids.h"

namespace {

using enum ControlKind;

// A combo box whose id is missing from mainDialogComboItems stays empty. The last button ends at
// 143 + 56 = 199 and 92 + 15 = 107, inside the 206 x 115 dialog.
constexpr ControlTemplate mainDialogControls[] = {
    {-1, Static, "エンコード対象ファイル  Size :", 9, 9, 87, 8},
    {IDC_SIZE_TEXT, Static, "", 94, 9, 105, 8},
    {IDC_PATH_EDIT, Edit, "", 7, 20, 131, 12, true},
    {IDC_BROWSE, PushButton, "指定(&C)", 141, 20, 37, 12},
    {-1, Static, "モジュールサイズ", 9, 40, 52, 8},
    {IDC_MODULE_SIZE_COMBO, ComboBox, "", 74, 37, 66, 66},
    {-1, Static, "誤り訂正レベル", 9, 59, 46, 8},
    {IDC_LEVEL_COMBO, ComboBox, "", 74, 56, 66, 66},
    {-1, Static, "型番(オート拡張付)", 9, 79, 57, 8},
    {IDC_VERSION_COMBO, ComboBox, "", 74, 75, 66, 66},
    {IDC_GENERATE, DefPushButton, "QRcode生成(&M)", 143, 37, 56, 15},
    {IDC_VIEW_SYMBOL, PushButton, "シンボル閲覧(&V)", 83, 92, 56, 15},
    {IDCANCEL, PushButton, "終了(&X)", 143, 92, 56, 15},
    {IDC_LHA_CHECK, AutoCheckBox, "LHA-QR生成(&L)", 142, 57, 57, 14},
};

constexpr DialogTemplate mainDialogTemplate{
    IDD_MAIN_DIALOG, "Vantrel", templateFaceName, 9, 206, 115, mainDialogControls};

// OnGenerate uses the selected index plus 1 as the module size, so the items must run from 1
// without gaps: index 1 is "2".
constexpr const char* moduleSizeItems[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",
                                           "8",  "9",  "10", "11", "12", "13", "14",
                                           "15", "16", "17", "18", "19", "20"};

// The index itself becomes the level, 0 for L to 3 for H, so the order matters.
constexpr const char* levelItems[] = {"L (7%)", "M (15%)", "Q (25%)", "H (30%)"};

// Index plus 1 is the version: index 39 gives 40.
constexpr const char* versionItems[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                        "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
                                        "21", "22", "23", "24", "25", "26", "27", "28", "29", "30",
                                        "31", "32", "33", "34", "35", "36", "37", "38", "39", "40"};

constexpr ComboInitData mainDialogComboItems[] = {
    {IDC_MODULE_SIZE_COMBO, moduleSizeItems},
    {IDC_LEVEL_COMBO, levelItems},
    {IDC_VERSION_COMBO, versionItems},
};

// VANTREL_VERSION must be a string literal, as it is joined to the text before it.
constexpr ControlTemplate aboutDialogControls[] = {
    {-1, Icon, "", 11, 17, 18, 21},
    {-1, Static, "Vantrel Version " VANTREL_VERSION, 40, 10, 119, 8},
    {-1, Static, "QR コード ビットマップ生成ツール", 40, 25, 119, 8},
    {IDOK, DefPushButton, "OK", 178, 7, 32, 14},
};

constexpr DialogTemplate aboutDialogTemplate{
    IDD_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報 Vantrel", templateFaceName, 9, 217, 55, aboutDialogControls};

struct StringResource {
    int id;
    const char* text;
};

constexpr StringResource stringTable[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Vantrel) (&A)..."},
};

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    return mainDialogTemplate;
}

std::span<const ComboInitData> MainDialogComboItems() {
    return mainDialogComboItems;
}

const DialogTemplate& AboutDialogTemplate() {
    return aboutDialogTemplate;
}

// Searches in table order; an unknown id gives an empty string, not null, and OnInitDialog then
// adds no About entry.
const char* LoadResourceString(int id) {
    for (const StringResource& entry : stringTable) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return "";
}
