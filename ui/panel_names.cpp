// Page names and numbers of the control panel.
#include "ui/panel_names.h"

#include <iterator>

#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/util.h"

namespace {
struct PanelName {
    const char* name;
    int number;
};
}  // namespace

// Order picks abbreviations: "C" is CAT, "CO" CONS, "COM" COMP, "T" TC, "D" DISP.
// clang-format off
static constexpr PanelName panel_names[] = {
    {"MAIN", CP_MAIN},       {"4D", CP_4D},           {"SKETCH", CP_SKETCH},
    {"SURF", CP_SURF},       {"DISP", CP_DISP},       {"VIEW", CP_VIEW},
    {"BROKEN", CP_BROKEN},   {"EDIT", CP_EDIT},       {"DEMOA", CP_DEMOA},
    {"TC", CP_TC},           {"TANGLE", CP_TANGLE},   {"PAINT", CP_PAINT},
    {"DEMOB", CP_DEMOB},     {"DYNA", CP_DYNA},       {"BENCH", CP_BENCH},
    {"TSOLVE", CP_TSOLVE},   {"WELKARN", CP_WELKARN}, {"LORENZ", CP_LORENZ},
    {"CAT", CP_CAT},         {"VEXT", CP_VEXT},       {"bfacf", CP_BFACF},
    {"CONS", CP_CONS},       {"map", CP_MAP},         {"EXPORT", CP_EXPORT},
    {"COMP", CP_COMP},
};
// clang-format on
static_assert(std::size(panel_names) == 25);

int get_panel_number(const char* name, int* out)
{
    if (!name || (*name && is_all_digits(name)))
        return 1;
    for (const PanelName& p : panel_names)
        if (is_abbrev_nocase(name, p.name)) {
            *out = p.number;
            return 1;
        }
    print_error_s("!Unknown control panel `%s'", name);
    *out = 0;
    return 0;
}

bool panel_number_from_word(const char* word, int value, int* number)
{
    *number = value;
    if (!get_panel_number(word, number))
        return false;
    // A shift by 32 or more means nothing.
    if (*number < 0 || *number > CP_HIDDEN) {
        print_error("!Bad value for parameter.");
        return false;
    }
    return true;
}
