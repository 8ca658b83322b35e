// Aliases and metadata lists: user-defined command words, and the named
// texts that travel with a knot in its file.
#include "runtime/aliases.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// In an empty list head and tail are both null; append_name_value and remove_node keep the two in
// step.
NameValueNode* metadata_head = nullptr;
NameValueNode* metadata_tail = nullptr;
NameValueNode* alias_head = nullptr;
NameValueNode* alias_tail = nullptr;

// ---- lists ----

void append_name_value(NameValueNode** head, NameValueNode** tail, const char* name,
                       const char* value)
{
    NameValueNode* node = new (std::nothrow) NameValueNode{};
    if (!node)
        return;
    // A null text is stored as an empty one, so the comparisons and printing elsewhere can rely on
    // both pointers.
    node->name = strdup(name ? name : "");
    node->value = strdup(value ? value : "");
    // The node is linked only once both copies exist; when memory runs out, the list stays as it
    // was and no message is given.
    if (!node->name || !node->value) {
        free(node->name);
        free(node->value);
        delete node;
        return;
    }
    node->previous = *tail;
    if (*tail)
        (*tail)->next = node;
    else
        *head = node;
    *tail = node;
}

// The head and tail must be those of the list that holds the node, as removing an end node
// rewrites them.
static void remove_node(NameValueNode** head, NameValueNode** tail, NameValueNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        *head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        *tail = node->previous;
    free(node->name);
    free(node->value);
    delete node;
}

static void remove_nodes_if(NameValueNode** head, NameValueNode** tail,
                            bool (*doomed)(const NameValueNode*, const char*), const char* name)
{
    for (NameValueNode* node = *head; node;) {
        // Read before the node can be freed.
        NameValueNode* next = node->next;
        if (doomed(node, name))
            remove_node(head, tail, node);
        node = next;
    }
}

static bool named_or_any(const NameValueNode* node, const char* name)
{
    // A null name matches each node, which is how a whole list is emptied.
    return !name || strcmp(node->name, name) == 0;  // exact: names are case-sensitive
}

static bool temporary(const NameValueNode* node, const char*)
{
    return node->name[0] == '~';
}

// The name must not point into a node of this list: it is still compared with later nodes after a
// match has been freed.
void delete_name_value(NameValueNode** head, NameValueNode** tail, const char* name)
{
    remove_nodes_if(head, tail, named_or_any, name);
}

void list_name_values(const NameValueNode* first, const char* filter)
{
    for (const NameValueNode* node = first; node; node = node->next)
        if (!filter || is_abbrev_nocase(filter, node->name))
            print_message("Name: %s  Value: %s\n", node->name, node->value);
}

// ---- aliases ----

void define_alias(const char* name, const char* text)
{
    // Deleting first means a redefined alias moves to the end of the list.
    delete_name_value(&alias_head, &alias_tail, name);
    append_name_value(&alias_head, &alias_tail, name, text);
    // The tail is the node just appended, so the braces are replaced in the alias's own copy and
    // not in the caller's text. An alias given as load {my file} is stored as load "my file".
    if (alias_tail)
        for (char* p = alias_tail->value; *p; ++p)
            if (*p == '{' || *p == '}')
                *p = '"';
}

void remove_temporary_aliases()
{
    remove_nodes_if(&alias_head, &alias_tail, temporary, nullptr);
}

constexpr int ALIAS_ARGUMENTS = 10;  // $0 .. $9

// The alias text with "$d" replaced by argument word d + 1; false (after the
// message) at a "$" without its digit.
static bool substitute_arguments(const char* text, const std::string (&arguments)[ALIAS_ARGUMENTS],
                                 std::string& line)
{
    // With the words a and b, "load $0;$1" becomes "load a;b". Only one digit is taken, so "$12"
    // is the second word followed by a 2, and there is no way to write a plain "$".
    for (const char* p = text; *p; ++p) {
        if (*p != '$') {
            line += *p;
            continue;
        }
        // At the end of the text p[1] is the terminating zero, which fails this test, so a
        // trailing "$" is reported and nothing is read beyond it.
        if (p[1] < '0' || p[1] > '9') {
            print_error("!digit expected following $");
            return false;
        }
        line += arguments[p[1] - '0'];
        ++p;
    }
    return true;
}

static void expand_alias(const char* text, const CommandWords& w)
{
    // The body is built whole before it runs: running it overwrites the
    // words, and may redefine the alias itself.
    std::string arguments[ALIAS_ARGUMENTS];
    // All ten words are copied whatever the count, so the unused ones must still be readable
    // strings.
    for (int d = 0; d < ALIAS_ARGUMENTS; ++d)
        arguments[d] = w.words[d + 1];
    std::string line;
    if (substitute_arguments(text, arguments, line))
        execute_command_line(line.data());
}

// An alias whose text had a bad "$" still counts as found: its message has been printed and the
// command table is not tried.
bool alias_expand(CommandWords& w)
{
    for (const NameValueNode* node = alias_head; node; node = node->next)
        if (strcmp(node->name, w.words[0]) == 0) {  // exact: an alias is its whole name, with case
            expand_alias(node->value, w);
            // Leaves at once because the body may have deleted or redefined this alias, and the
            // node may be gone.
            return true;
        }
    return false;
}

static bool is_exactly(const char* word, const char* keyword)
{
    return strcmp(word, keyword) == 0;  // exact: these words are not abbreviated
}

// alias [NAME [TEXT]]
void cmd_alias(CommandWords& w)
{
    static bool qfix_noticed = false;
    // The count is tested first, so `alias qfix TEXT` defines an ordinary alias. More than two
    // words do nothing, unless the first is qfix.
    if (w.count == 2)
        define_alias(w.words[1], w.words[2]);
    else if (is_exactly(w.words[1], "qfix")) {
        // older start-up scripts still ask for it
        if (!qfix_noticed)
            print_error("command `alias qfix' no longer needed");
        qfix_noticed = true;
    } else if (w.count == 1)
        list_name_values(alias_head, w.words[1]);
    else if (w.count == 0)
        list_name_values(alias_head, nullptr);
}

// macro: accepted, does nothing
void cmd_macro(CommandWords&) {}

// ---- metadata ----

bool meta_has_entries()
{
    return metadata_head != nullptr;
}

void meta_delete(const char* name)
{
    delete_name_value(&metadata_head, &metadata_tail, name);
}

void meta_set_text(const char* name, const char* text)
{
    // The new entry goes to the end, so setting a name again changes its place in the listing.
    meta_delete(name);
    append_name_value(&metadata_head, &metadata_tail, name, text);
}

void meta_set_double(const char* name, double number)
{
    // The largest double has 309 digits before the point; with sign, point, six decimals and the
    // terminator that makes 318.
    char text[400];  // room for "%f" of the largest double
    snprintf(text, sizeof text, "%f", number);
    meta_set_text(name, text);
}

void meta_set_int(const char* name, int number)
{
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", number);
    meta_set_text(name, text);
}

static void meta_one_word(const char* word)
{
    if (is_exactly(word, "delall") || is_exactly(word, "init"))
        meta_delete(nullptr);
    else if (is_exactly(word, "setdate")) {
        char date[64];
        utc_date_text(date, sizeof date);
        meta_set_text("CreationDate", date);
    } else if (is_exactly(word, "setme")) {
        // Checked before the deletion, so an unknown user leaves an existing Creator entry in
        // place.
        if (!user_name || !user_name[0]) {
            print_error("!user is unknown");
            return;
        }
        execute_command_text("meta del Creator");
        append_name_value(&metadata_head, &metadata_tail, "Creator", user_name);
    } else if (is_exactly(word, "sethost")) {
        if (!host_name[0]) {
            print_error("!hostname is unknown");
            return;
        }
        execute_command_text("meta del Hostname");
        append_name_value(&metadata_head, &metadata_tail, "Hostname", host_name);
    } else if (is_exactly(word, "setinfo")) {
        // Each of these lines may overwrite the words that `word` points into; it is not read
        // again in this branch.
        execute_command_text("meta setme");
        execute_command_text("meta setdate");
        execute_command_text("meta sethost");
        list_name_values(metadata_head, nullptr);
    } else
        list_name_values(metadata_head, word);
}

// The knot file's reader refuses longer entries, so none is ever made.
static bool meta_entry_fits(const char* name, const char* value)
{
    // The limit itself is allowed: 102 characters pass, 103 are refused.
    if ((int)strlen(name) > META_NAME_MAX) {
        print_error("!metadata name too long (at most %d characters)", META_NAME_MAX);
        return false;
    }
    if ((int)strlen(value) > META_VALUE_MAX) {
        print_error("!metadata value too long (at most %d characters)", META_VALUE_MAX);
        return false;
    }
    return true;
}

// meta [delall|init|setdate|setme|sethost|setinfo|PREFIX]
// meta del|- NAME
// meta NAME VALUE
void cmd_meta(CommandWords& w)
{
    if (w.count == 0)
        list_name_values(metadata_head, nullptr);
    else if (w.count == 1)
        meta_one_word(w.words[1]);
    else if (w.count == 2) {
        const char* first = w.words[1];
        // Tested before the setting form, so a typed line cannot create an entry named "del" or
        // "-".
        if (is_exactly(first, "del") || is_exactly(first, "-"))
            meta_delete(w.words[2]);
        else if (meta_entry_fits(first, w.words[2]))
            meta_set_text(first, w.words[2]);
    }
}
