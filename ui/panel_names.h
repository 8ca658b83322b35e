// The control panel's page names and numbers; page n has the mask 1 << n.
#pragma once

enum ControlPanelNumber {
    CP_MAIN = 0,
    CP_4D = 1,
    CP_SKETCH = 2,
    CP_SURF = 3,
    CP_DISP = 4,
    CP_VIEW = 5,
    CP_BROKEN = 6,
    CP_EDIT = 7,
    CP_DEMOA = 8,
    CP_TSOLVE = 9,
    CP_WELKARN = 9,
    CP_PAINT = 10,
    CP_DEMOB = 11,
    CP_DYNA = 12,
    CP_BENCH = 13,
    CP_TC = 14,
    CP_TANGLE = 14,
    CP_LORENZ = 15,
    CP_CAT = 16,
    CP_VEXT = 17,
    CP_BFACF = 18,
    CP_CONS = 19,
    CP_MAP = 20,
    CP_EXPORT = 21,
    CP_COMP = 22,
    CP_HIDDEN = 31,  // never shown: where removed buttons go
};

// 1 when name is a page name (any case, any non-empty prefix, the first in
// the list's order winning) and *out its number. A null name, or one of
// digits only, succeeds and leaves *out as the caller set it. Otherwise
// "!Unknown control panel `%s'", *out = 0 and 0.
int get_panel_number(const char* name, int* out);
// A page as a command names it: a name through get_panel_number, or
// digits, whose value (the word's number) must be 0 to 31. False after
// the message.
bool panel_number_from_word(const char* word, int value, int* number);
