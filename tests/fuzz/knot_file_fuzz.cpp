// Fuzzes the knot file's reader: recognition and the section loop on a
// memory file; a Celtic grid it brings is traced; a file it accepts is then
// written in one of the location formats and read back, so that the writers
// meet what the readers let in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "construct/celtic/celtic.h"
#include "knot/arena.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "runtime/aliases.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "tangle/dna_display.h"
#include "tangle/triads.h"
#include "tangle/worms.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

// COMM texts are the interpreter's business; here they only have to arrive.
static int ignore_command(char*)
{
    return 1;
}

static void forget_link()
{
    ncomps = nbeads = 0;
    nclusters = 0;
    set_string(&link_name, nullptr);
    meta_delete(nullptr);
    forget_kept_sections(nullptr);
    worm_free_all();
    celtic_clear_paths();
    celtic_free_cells();
    celtic_grid_present = 0;
}

// 1 when the bytes read as a knot file.
static int read_bytes(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    KnotFileExtras extras;
    int ok = recognise_knot_file(file, "fuzz") == KnotFileKind::knot_file &&
             read_knot_file_sections(file, &extras);
    fclose(file);
    // Whatever grid a file brings, tracing it stays in bounds and ends.
    if (celtic_cells)
        celtic_diagram(nullptr, nullptr);
    return ok;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    init_knot_arena();
    knot_file_command_runner = ignore_command;
    // The looping model reads and writes its own section.
    DNAL_section_read_hook = dna_read_DNAL_payload;
    write_DNAL_section_hook = dna_write_DNAL;
    triads_take_sections();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int formats[] = {0, 1, 2, 4, 14, 21};
    forget_link();
    if (!read_bytes(data, size))
        return 0;
    char* written = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&written, &length);
    if (!out)
        return 0;
    int format = formats[size % (sizeof formats / sizeof formats[0])];
    int complete = write_knot_file(out, format);
    fclose(out);
    forget_link();
    if (complete && !read_bytes(reinterpret_cast<const uint8_t*>(written), length))
        abort();  // what the writer finished, the reader takes
    free(written);
    return 0;
}
