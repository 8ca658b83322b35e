// nload: labelling a picture with a knot-name number under a running letter.
#include "knot/commands.h"
#include "knot/listing.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/strings.h"

void (*nload_picture_hook)(const char* name) = nullptr;

// The letter that names the next picture file.
static char picture_letter = 'a';

// nload new | [A [B [C]]]
void cmd_nload(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "new")) {
        picture_letter = 'a';
        return;
    }
    if (picture_letter > 'z') {
        print_error("!no more picture letters, use `nload new'");
        return;
    }
    // twfix tokenises its own line over command_words.
    int first = w.ints[0], second = w.ints[1], third = w.ints[2], count = w.count;
    print_error("!command has been removed");
    execute_command_text("twfix");
    set_knot_name_numbers(first, second, third, count);
    const char name[2] = {picture_letter, '\0'};
    if (nload_picture_hook) {
        ++picture_letter;
        nload_picture_hook(name);
    } else {
        print_error("!command `psout' is not available in this build");
    }
}
