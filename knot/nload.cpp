// nload: labelling a picture with a knot-name number under a running letter.
#include "knot/commands.h"
#include "knot/listing.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/strings.h"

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
    // The picture would go to the file named by picture_letter, which then
    // advances; without a PostScript writer nothing is written.
    print_error("!command `psout' is not available in this build");
}
