// Aliases and metadata lists: user-defined command words, and the named
// texts that travel with a knot in its file.
#pragma once
#include <cstdio>

struct CommandWords;

// A name/value pair; a node owns both texts and belongs to one list.
struct NameValueNode {
    char* name;
    char* value;
    NameValueNode* previous;
    NameValueNode* next;
};

// Both lists start empty and live for the run.
extern NameValueNode* metadata_head;
extern NameValueNode* metadata_tail;
extern NameValueNode* alias_head;
extern NameValueNode* alias_tail;

// ---- either list ----

// Appends copies of both texts at the tail.
void append_name_value(NameValueNode** head, NameValueNode** tail, const char* name,
                       const char* value);
// Removes every node of that exact name; a null name removes every node.
void delete_name_value(NameValueNode** head, NameValueNode** tail, const char* name);
// "Name: %s  Value: %s" for each node, or only for names that begin with the
// filter regardless of case.
void list_name_values(const NameValueNode* first, const char* filter);

// ---- aliases ----

// Lookup before the command table: true when the command word named an
// alias, whose body has then been run. Other lines may overwrite w meanwhile.
bool alias_expand(CommandWords& w);
// Replaces the aliases of that name; braces in the text become double quotes.
void define_alias(const char* name, const char* text);
// The aliases whose names begin with "~" (reset drops them).
void remove_temporary_aliases();

// ---- metadata ----

// The most characters of a name and of a value.
constexpr int META_NAME_MAX = 102;
constexpr int META_VALUE_MAX = 204;

bool meta_has_entries();
void meta_delete(const char* name);  // null: all (before a knot file is read)
// Each replaces the entries of that name by one entry.
void meta_set_text(const char* name, const char* text);
void meta_set_double(const char* name, double number);  // "%f"
void meta_set_int(const char* name, int number);        // "%d"
