// Fuzzes the reaction-path children file: the bytes are pairs of 32-bit
// fractions read into a node of a tree, the count asked for coming from the
// first byte. A node never takes more children than the file holds or than
// were asked for, each child has fewer crossings than its parent and hangs
// below it, and the tree frees whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tangle/paths.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        start_batch_fuzzing();
        params.silent = 1;
        char name[] = "/tmp/reaction_path_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            return 0;
        close(fd);
        path = name;
    }
    if (!write_fuzz_input_file(path.c_str(), data, size))
        return 0;
    int asked = size ? data[0] % 32 - 2 : 0;
    ReactionPathNode* root = reaction_path_new_root(144, 89);
    rpath_expanding = root;
    reaction_path_read_children(asked, path.c_str());
    if (rpath_expanding)
        abort();
    if (root->child_count < 0 || root->child_count > (asked > 0 ? asked : 0) ||
        (long long)root->child_count * 8 > (long long)size)
        abort();
    for (int k = 0; k < root->child_count; ++k) {
        const ReactionPathNode* child = root->children[k];
        if (child->parent != root || child->depth != 1 || child->crossings >= root->crossings ||
            !child->label)
            abort();
    }
    reaction_path_free_tree(root);
    return 0;
}
