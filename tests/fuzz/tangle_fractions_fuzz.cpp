// Fuzzes the fraction files: the same bytes read as a Conway fraction table
// and as a binary list of fraction pairs. A table either holds every entry
// its first line promised, with names free of marks, or nothing; a list
// holds as many pairs as were asked for, or nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tangle/rational.h"
#include "tests/fuzz/fuzz_batch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        start_batch_fuzzing();
        params.silent = 1;
        char name[] = "/tmp/tangle_fractions_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            return 0;
        close(fd);
        path = name;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    conway_tables_free();
    conway_tables_create();
    delete[] conway_tables[0].file_name;
    conway_tables[0].file_name = new char[path.size() + 1];
    memcpy(conway_tables[0].file_name, path.c_str(), path.size() + 1);
    conway_table_index = 0;
    int n = conway_table_load();
    const ConwayTable& t = conway_tables[0];
    if (n < 0 || t.count < 0 || t.count > 10220 || (t.count && !t.entries))
        abort();
    for (int k = 0; k < t.count; ++k)
        if (strpbrk(t.entries[k].file_name, "^*") || !t.entries[k].label)
            abort();

    // The count of pairs comes from the command, here from the first byte.
    int pairs = size ? data[0] % 64 - 4 : 0;
    FractionList* list = fraction_list(0);
    tsolver_read_fractions(path.c_str(), pairs, list);
    if (list->count != 0 && list->count != pairs)
        abort();
    if (list->count > 0 && (long long)list->count * 8 > (long long)size)
        abort();
    fraction_list_clear(list);
    return 0;
}
