// Fuzzes the reader of the page-size file: every entry it keeps has three
// words, and its dimensions are what parse_dimension makes of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/ps_options.h"
#include "runtime/messages.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

// Puts the program in batch mode and sets supersilent once, before the first input, so both hold
// for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    supersilent = 1;
    return 0;
}

static bool is_word(const char* text)
{
    // Null and empty text fail before strlen or the scan runs; 101 characters still pass, 102 do
    // not.
    if (!text || !*text || strlen(text) > 101)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '\n')
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    read_page_sizes(file);
    fclose(file);
    for (const PageSize* p = ps_page_sizes; p; p = p->next) {
        if (!is_word(p->name) || !is_word(p->width_text) || !is_word(p->height_text))
            abort();
        double w = parse_dimension(p->width_text), h = parse_dimension(p->height_text);
        // Comparing bytes rather than using == lets a NaN match the same NaN and tells -0 from 0.
        if (memcmp(&w, &p->width, sizeof w) != 0 || memcmp(&h, &p->height, sizeof h) != 0)
            abort();
    }
    // The list is global and outlives this call, so it goes before the next input is read.
    free_page_sizes();
    return 0;
}
