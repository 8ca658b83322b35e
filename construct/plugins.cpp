// Plug-ins: the slot table of named plug-ins and their helpers, the update
// plug-in of the relaxation step, the hedgehog generator and `plugin`.
#include "construct/plugins.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "construct/commands.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/strings.h"

#define QUORVANE_HAVE_VECTOR
#include "construct/quorvane_plugin.h"

static_assert(sizeof(Vector) == 3 * sizeof(double), "plug-ins see a Vector as three doubles");
static_assert(QUORVANE_WORD_STRIDE == COMMAND_WORD_SIZE);
static_assert(QUORVANE_CALL_WORDS == MAX_COMMAND_WORDS - 3);

namespace {

struct PluginSlot {
    std::string name;       // empty: the slot is free
    std::string file_name;  // "libNAME.so"
    void* handle = nullptr;
    PluginInit init = nullptr;
    PluginCallback callback = nullptr;
};

std::vector<PluginSlot> slots;
std::string callback_name;  // set by a plug-in's init, kept for later loads

// The update plug-in.
PluginData plugin_data = {0, 0, nullptr};
void* update_handle = nullptr;
PluginUpdateFunction update_function = nullptr;
PluginUpdateFunction copy_function = nullptr;
PluginUpdateFunction paste_function = nullptr;
bool update_failure_reported = false;  // since extforce was last seen off

// The hedgehog generator.
void* genHH_handle = nullptr;
PluginGenerator genHH_function = nullptr;
bool genHH_load_attempted = false;

// The component a plug-in is building: its bead count and the array it got.
int started_beads = 0;
Vector* started_array = nullptr;

PluginSlot* slot_named(const char* name)
{
    for (PluginSlot& slot : slots)
        if (!slot.name.empty() && slot.name == name)
            return &slot;
    return nullptr;
}

// A plug-in's code may close plug-ins, itself among them, through
// send_command: libraries closed while one is running stay mapped until the
// outermost call returns.
int plugin_call_depth = 0;
std::vector<void*> closes_deferred;

void close_library(void* handle)
{
    if (plugin_call_depth > 0)
        closes_deferred.push_back(handle);
    else
        dlclose(handle);
}

struct PluginCallScope {
    PluginCallScope() { ++plugin_call_depth; }
    ~PluginCallScope()
    {
        if (--plugin_call_depth > 0)
            return;
        for (void* handle : closes_deferred)
            dlclose(handle);
        closes_deferred.clear();
    }
    PluginCallScope(const PluginCallScope&) = delete;
    PluginCallScope& operator=(const PluginCallScope&) = delete;
};

void close_slot(PluginSlot& slot)
{
    if (slot.callback)
        print_message("closing old `%s' plugin\n", slot.name.c_str());
    if (slot.handle)
        close_library(slot.handle);
    slot = PluginSlot{};
}

void allocate_slots(int n)
{
    // Plug-ins loaded before are forgotten, their libraries left open.
    slots.assign(n, PluginSlot{});
    print_message("space for %d plugins allocated\n", n);
}

// ---- helpers handed to plug-ins, with C linkage and pointer arguments ----

extern "C" {

int helper_rand_integer(int low, int high)
{
    return rand_integer(low, high);
}

double helper_rand_uniform(void)
{
    return rand_uniform();
}

void helper_random_unit_vector(Vector* out)
{
    random_unit_vector(*out);
}

void helper_zero_vector(Vector* out)
{
    zero_vector(*out);
}

void helper_mult_vector(Vector* out, double s, const Vector* v)
{
    mult_vector(*out, s, *v);
}

void helper_add_vector(Vector* out, const Vector* a, const Vector* b)
{
    add_vector(*out, *a, *b);
}

Vector* helper_start_component(int n)
{
    return start_component(n);
}

int helper_finish_component(void)
{
    return finish_component() ? 1 : 0;
}

int helper_send_command(const char* line)
{
    return send_command(line);
}

void helper_set_callback_name(const char* name)
{
    set_callback_name(name);
}

void* helper_lookup_helper(const char* name)
{
    return lookup_helper(name);
}

}  // extern "C"

struct PluginHelper {
    const char* name;
    void* address;
};

// In the order plug-in authors are told of them.
const PluginHelper plugin_helpers[] = {
    {QV_HELPER_RAND_INTEGER, reinterpret_cast<void*>(helper_rand_integer)},
    {QV_HELPER_RAND_UNIFORM, reinterpret_cast<void*>(helper_rand_uniform)},
    {QV_HELPER_RANDOM_UNIT_VECTOR, reinterpret_cast<void*>(helper_random_unit_vector)},
    {QV_HELPER_ZERO_VECTOR, reinterpret_cast<void*>(helper_zero_vector)},
    {QV_HELPER_MULT_VECTOR, reinterpret_cast<void*>(helper_mult_vector)},
    {QV_HELPER_ADD_VECTOR, reinterpret_cast<void*>(helper_add_vector)},
    {QV_HELPER_START_COMPONENT, reinterpret_cast<void*>(helper_start_component)},
    {QV_HELPER_FINISH_COMPONENT, reinterpret_cast<void*>(helper_finish_component)},
    {QV_HELPER_SEND_COMMAND, reinterpret_cast<void*>(helper_send_command)},
};

// The link becomes one closed component of the n beads at the front of the
// bead array (written there already); the caller saved the undo level.
void make_single_component(int n)
{
    nbeads = ncomps = 0;
    if (n > 0)
        append_construction(n, 1);  // relinks it and reports the change
    else
        knot_changed_hook();
    relink_components();
}

// Hands the link's beads to one of the update plug-in's functions, which
// may write as many. The array of an earlier call may have been freed
// since (the arena grew, a link was loaded), so it is given anew each time.
void call_update_function(PluginUpdateFunction function)
{
    plugin_data.beads = beads;
    plugin_data.nbeads = nbeads;
    function(&plugin_data);
}

}  // namespace

// ---- named plug-ins ----

int plugin_slot_count()
{
    return (int)slots.size();
}

void set_callback_name(const char* name)
{
    callback_name = name ? name : "";
    print_message("plugin callback is `%s'\n", callback_name.c_str());
}

void* lookup_helper(const char* name)
{
    for (const PluginHelper& helper : plugin_helpers)
        if (name && strcmp(name, helper.name) == 0)  // exact: a symbol name
            return helper.address;
    print_error("!can't find function `%s'", name ? name : "");
    return nullptr;
}

bool plugin_unload(const char* name)
{
    PluginSlot* slot = slot_named(name);
    if (!slot) {
        print_error("!no `%s' plugin opened", name);
        return false;
    }
    close_slot(*slot);
    return true;
}

bool plugin_load(const char* name)
{
    if (slots.size() < PLUGIN_SLOTS_FIRST)
        allocate_slots(PLUGIN_SLOTS_FIRST);
    if (PluginSlot* old = slot_named(name))
        close_slot(*old);
    size_t k = 0;
    while (k < slots.size() && !slots[k].name.empty())
        ++k;
    if (k == slots.size()) {
        print_error("!no available plugins");
        return false;
    }
    std::string file_name = std::string("lib") + name + ".so";
    slots[k].name = name;
    slots[k].file_name = file_name;
    print_message("looking for `%s'\n", file_name.c_str());
    std::string path = find_on_exec_path(file_name.c_str(), false);
    if (path.empty()) {
        slots[k] = PluginSlot{};
        return false;
    }
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        print_error("!can't load library from `%s'", path.c_str());
        slots[k] = PluginSlot{};
        return false;
    }
    slots[k].handle = handle;
    auto init = reinterpret_cast<PluginInit>(dlsym(handle, "init"));
    if (!init) {
        print_error("!can't find init() function!");
        close_slot(slots[k]);
        return false;
    }
    slots[k].init = init;
    print_message("loaded plugin from `%s'\n", path.c_str());
    {
        PluginCallScope running;
        init(0, "hello from Quorvane", helper_set_callback_name, helper_lookup_helper);
        // Lines init ran may have closed this slot or replaced the table.
        if (k >= slots.size() || slots[k].handle != handle || slots[k].name != name)
            return false;
        PluginSlot& slot = slots[k];
        if (!callback_name.empty())
            slot.callback = reinterpret_cast<PluginCallback>(dlsym(handle, callback_name.c_str()));
        if (!slot.callback) {
            print_error("!can't find plugin callback function!");
            print_message("closing old `%s' plugin\n", slot.name.c_str());
            close_slot(slot);
            return false;
        }
    }
    return true;
}

// ---- helpers that build and command ----

Vector* start_component(int n)
{
    started_beads = 0;
    started_array = nullptr;
    if (n < 1 || !reserve_construction(n, 1, 1))
        return nullptr;
    delete_component(0, "all", 1);
    started_beads = n;
    started_array = beads;
    return beads;
}

bool finish_component()
{
    int n = started_beads;
    bool same_link = started_array == beads && nbeads == 0 && n <= maxbeads;
    started_beads = 0;
    started_array = nullptr;
    if (n < 1 || !same_link)
        return false;
    make_single_component(n);
    return true;
}

int send_command(const char* line)
{
    return execute_command_text(line ? line : "");
}

// ---- the update plug-in ----

bool plugin_update_open(bool quiet)
{
    if (update_handle) {
        if (!quiet)
            print_error("!plugin already opened");
        return true;
    }
    std::string path = find_on_exec_path("libupdate.so", quiet);
    if (path.empty())
        return false;
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        if (!quiet)
            print_error("!can't open plugin `%s'", path.c_str());
        return false;
    }
    if (!quiet)
        print_message("Opened library `%s'\n", path.c_str());
    struct Wanted {
        const char* symbol;
        const char* missing;
        PluginUpdateFunction* into;
    };
    const Wanted wanted[] = {
        {"update", "!can't find update() function", &update_function},
        {"copy", "!can't find copy() function", &copy_function},
        {"paste", "!can't find paste() function", &paste_function},
    };
    for (const Wanted& f : wanted) {
        *f.into = reinterpret_cast<PluginUpdateFunction>(dlsym(handle, f.symbol));
        if (!*f.into) {
            if (!quiet)
                print_error("%s", f.missing);
            update_function = copy_function = paste_function = nullptr;
            dlclose(handle);
            return false;
        }
    }
    update_handle = handle;
    if (quiet)  // said only now, so that a failing open stays silent
        print_message("Opened library `%s'\n", path.c_str());
    print_message("Found update(), copy(), and paste() functions!\n");
    return true;
}

void plugin_update_close()
{
    if (!update_handle) {
        print_error("!not loaded");
        return;
    }
    dlclose(update_handle);
    update_handle = nullptr;
    update_function = copy_function = paste_function = nullptr;
}

void plugin_update_step()
{
    if (!params.extforce) {
        update_failure_reported = false;
        return;
    }
    if (!update_handle) {
        bool opened = plugin_update_open(update_failure_reported);
        update_failure_reported = !opened;
        if (!opened)
            return;
    }
    call_update_function(update_function);
}

// ---- the hedgehog generator ----

bool genHH_load()
{
    genHH_load_attempted = true;
    std::string path = find_on_exec_path("libgenHH.so", false);
    if (path.empty())
        return false;
    if (genHH_handle) {
        print_message("closing old plugin\n");
        dlclose(genHH_handle);
        genHH_handle = nullptr;
        genHH_function = nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        print_error("!can't open plugin `%s'", path.c_str());
        return false;
    }
    auto function = reinterpret_cast<PluginGenerator>(dlsym(handle, "genHH"));
    if (!function) {
        print_error("!can't find genHH() function!");
        dlclose(handle);
        return false;
    }
    genHH_handle = handle;
    genHH_function = function;
    print_message("loaded plugin from `%s'\n", path.c_str());
    return true;
}

bool genHH_build(int n)
{
    if (!genHH_load_attempted)
        genHH_load();
    if (!genHH_function) {
        print_error("!plugin not loaded");
        return false;
    }
    // The generator writes into the scratch array, so that a refusal, or
    // a reservation that fails, leaves the link as it was.
    if (n < 3 || !reserve_construction(n, 1, 1)) {
        print_error_d("!bad number (%d) of edges", n);
        return false;
    }
    if (!genHH_function(n, scratch_beads, helper_rand_uniform))
        return false;
    delete_component(0, "all", 1);
    memcpy(beads, scratch_beads, sizeof(Vector) * n);
    make_single_component(n);
    print_message("generalized hedgehog knot created with %d edges\n", n);
    return true;
}

// ---- the command ----

namespace {

bool have_update_plugin()
{
    if (update_handle)
        return true;
    print_error("!no plugin defined!");
    return false;
}

// The callback may run command lines, which overwrite the command words:
// it gets a copy of its own, and nothing here reads the words after it.
void call_plugin(const char* name, const CommandWords& w)
{
    PluginSlot* slot = slot_named(name);
    if (!slot || !slot->callback) {
        print_error("!no plugin with name `%s'", name);
        return;
    }
    static_assert(sizeof w.words[0] == QUORVANE_WORD_STRIDE);
    std::vector<char> words(QUORVANE_WORD_STRIDE * QUORVANE_CALL_WORDS, '\0');
    memcpy(words.data(), w.words[3], words.size());
    PluginCallback callback = slot->callback;  // the slot may go while it runs
    PluginCallScope running;
    callback(words.data());
}

void genHH_option(const CommandWords& w)
{
    if (w.count >= 2 && is_abbrev(w.words[2], "load"))
        genHH_load();
    else
        genHH_build(w.ints[1]);
}

void alloc_option(int n)
{
    if (n <= (int)slots.size())
        return;
    if (n > PLUGIN_SLOTS_MAX) {
        print_error("!absurd value of `%d' plugins requested (maximum is %d), ignoring you...", n,
                    PLUGIN_SLOTS_MAX);
        return;
    }
    allocate_slots(n);
}

}  // namespace

// plugin load|unload|close|call NAME ...  |  plugin alloc N  |
// plugin tinit|tcopy|tpaste|tupdate|tclose  |  plugin genHH load|N
void cmd_plugin(CommandWords& w)
{
    if (slots.size() < PLUGIN_SLOTS_FIRST)
        allocate_slots(PLUGIN_SLOTS_FIRST);
    if (w.count < 1) {
        usage_error("plugin");
        return;
    }
    const char* option = w.words[1];
    // Options that name a plug-in or a count need word 2.
    auto needs_word = [&] {
        if (w.count >= 2)
            return true;
        usage_error("plugin");
        return false;
    };
    std::string name = w.words[2];
    if (is_abbrev(option, "load")) {
        if (needs_word())
            plugin_load(name.c_str());
    } else if (is_abbrev(option, "alloc")) {
        if (needs_word())
            alloc_option(w.ints[1]);
    } else if (is_abbrev(option, "unload") || is_abbrev(option, "close")) {
        if (needs_word())
            plugin_unload(name.c_str());
    } else if (is_abbrev(option, "call")) {
        if (needs_word())
            call_plugin(name.c_str(), w);
    } else if (is_abbrev(option, "tinit")) {
        plugin_update_open(false);
    } else if (is_abbrev(option, "tcopy")) {
        if (have_update_plugin()) {
            undo_save();
            call_update_function(copy_function);
            make_single_component(nbeads);
        }
    } else if (is_abbrev(option, "tpaste")) {
        if (have_update_plugin())
            call_update_function(paste_function);
    } else if (is_abbrev(option, "tupdate")) {
        if (have_update_plugin())
            call_update_function(update_function);
    } else if (is_abbrev(option, "tclose")) {
        plugin_update_close();
    } else if (is_abbrev_nocase(option, "genHH")) {
        if (needs_word())
            genHH_option(w);
    } else {
        print_error("!unknown option `%s'", option);
    }
}
