// Braids: braid words in the generators a, b, c, ... (upper case the
// inverses), expanded and laid as strands of crossing pieces, closed into
// links on request and written as TeX macros.
#pragma once
#include <string>

// Quality 'l' (luxo), open braids.
void reset_braid_options();
// Parses and builds the word (rewritten in place by the preprocessing);
// quality 'l', 'c' or 's', strings -1 when not given. With tex set the word
// is also appended as a macro to the file. 1 when a link was built.
int braid_word_build(char quality, int strings, bool tex, const char* tex_file,
                     const char* tex_macro, std::string& word);
// Rewrites '@', '[' and ']' in the word as '^', '(' and ')' and gives the
// copy with '*' between neighbouring factors.
std::string braid_preprocess(std::string& word);
// Lays S strands through the L letters of the expanded word; 1 on success,
// 0 after a refusal with the link as it was.
int braid_to_knot(int strings, int letters, const std::string& expanded);
void braid_write_tex(const std::string& word, const char* file, const char* macro);
