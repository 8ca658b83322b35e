// Conway's notation: the basic polyhedra, a rewriting pass that finds the
// polyhedron and fills in its vertices, and an operator-precedence parser
// whose reductions write the tangle-calculator string.
#include "tangle/conway.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "tangle/calculator.h"
#include "tangle/commands.h"
#include "tangle/templates.h"

// Translates Conway notation into a calculator string and runs it. conway_to_tcalc resets the
// shared state conv; read_polyhedron then picks the basic polyhedron, rewrite spells out its
// vertices and the implied products, and conway_parse reduces the text to postfix operators. The
// letter of the polyhedron's template is added last. Errors are recorded in conv, and the parser's
// working strings live on a list that is released when the conversion ends.
BasicPolyhedron basic_polyhedra[BASIC_POLYHEDRA];

void init_polyhedra_table()
{
    // The table is filled at the first call; later calls return at once, so users of it can call
    // this freely.
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    // Order matters: the calculator page makes its polyhedron keys in it.
    static const struct {
        int vertices, stars;
        char letter;
    } rows[BASIC_POLYHEDRA] = {{1, 1, ' '}, {3, 1, 'S'}, {6, 1, 'a'},  {6, 2, 'b'},
                               {6, 3, 'c'}, {8, 1, 'f'}, {9, 1, 'g'},  {10, 1, 'h'},
                               {10, 2, 'j'}, {10, 3, 'k'}, {11, 1, 'm'}};
    static const char* stars[] = {"", "*", "**", "***"};
    for (int i = 0; i < BASIC_POLYHEDRA; ++i) {
        BasicPolyhedron& p = basic_polyhedra[i];
        p.vertices = rows[i].vertices;
        p.stars = rows[i].stars;
        p.letter = rows[i].letter;
        // The name is the vertex count followed by its stars, as in 6** for six vertices and two
        // stars.
        snprintf(p.name, sizeof p.name, "%d%s", p.vertices, stars[p.stars]);
    }
}

// Returns the vertex count for a template letter, or 0 if there is none; `b' gives 6 and the name
// 6**. The blank letter marks the one-vertex entry, which has no template, and never matches.
// buffer may be null, otherwise it must have room for the name.
int polyhedron_for_letter(char* buffer, int letter)
{
    init_polyhedra_table();
    for (const BasicPolyhedron& p : basic_polyhedra) {
        if (p.letter != letter || letter == ' ')
            continue;
        if (buffer)
            strcpy(buffer, p.name);
        return p.vertices;
    }
    return 0;
}

// ---- the allocation list ----

namespace {
// One record per parser allocation, so that strings dropped during reductions or on an error
// return need no individual freeing.
struct ParserBlock {
    ParserBlock* next;
    void* block;
};
}  // namespace

static ParserBlock* parser_blocks = nullptr;

// Returns zeroed memory owned by the list, or null with the list unchanged. A size of zero is
// raised to one, so that null can only mean failure.
void* parser_alloc(size_t size)
{
    void* block = calloc(1, size ? size : 1);
    auto* record = static_cast<ParserBlock*>(malloc(sizeof(ParserBlock)));
    if (!block || !record) {
        free(block);
        free(record);
        return nullptr;
    }
    *record = {parser_blocks, block};
    parser_blocks = record;
    return block;
}

void parser_free_all()
{
    while (parser_blocks) {
        // Read before the record holding it is freed.
        ParserBlock* next = parser_blocks->next;
        free(parser_blocks->block);
        free(parser_blocks);
        parser_blocks = next;
    }
}

// ---- conversion state ----

static struct {
    bool error;
    bool finished;
    char* result;
    int stars;
    int dots;
    int vertices;
    char letter;
    const char* read;  // the lexer's position in the rewritten text
} conv;

// Records the error, which makes conway_to_tcalc return null. The message itself is held back once
// the parse has finished.
static void conway_message(const char* text)
{
    conv.error = true;
    if (!conv.finished)
        print_message("conway: %s\n", text);
}

// Tangle letters the calculator gives to templates; 'D' is its closure.
static bool is_tangle_letter(int c)
{
    return c >= 'A' && c <= 'L' && c != 'D';
}

static bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// ---- the rewriting stage ----

static bool is_separator(char c)
{
    return c == ':' || c == '.';
}

// The rest of the notation with every vertex written out: N expressions
// separated by dots, products made explicit.
static std::string rewrite(const char* rest, int vertices, int dots)
{
    // An empty remainder stands for the tangle 1. This also guarantees a last character, without
    // which the index below would wrap round.
    std::string in(*rest ? rest : "1");
    for (char& c : in) {
        if (c == '[')
            c = '(';
        else if (c == ']')
            c = ')';
    }
    std::string out;
    out.reserve(2 * in.size() + 3 * (size_t)vertices + 5);
    size_t last = in.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        char c = in[i];
        bool after_separator = i > 0 && is_separator(in[i - 1]);
        if (c == ':') {
            // `:' is two separators with an omitted vertex between them, so 2:3 becomes 2.1.3.
            // Straight after another separator the vertex before it was omitted as well: 2.:3
            // becomes 2.1.1.3.
            out += after_separator ? "1.1." : ".1.";
        } else if (c == '.') {
            out += after_separator ? "1." : ".";
        } else {
            out += c;
            char next = in[i + 1];
            // Adjacent operands mean a product, so 32 becomes 3*2 and (3,2)2 becomes (3,2)*2. A
            // postfix + or - ends an operand, hence its place on the left side.
            bool left = is_digit(c) || is_tangle_letter(c) || c == ')' || c == '+' || c == '-';
            bool right = is_digit(next) || is_tangle_letter(next) || next == '(';
            if (left && right)
                out += '*';
        }
    }
    out += in[last];
    // d separators part d + 1 expressions, so vertices not mentioned are added as 1. For six
    // vertices and 2.3 four are added.
    for (int d = dots; d + 1 < vertices; ++d)
        out += ".1";
    return out;
}

// Finds the polyhedron and counts the separators; the prefix the polyhedron
// took is skipped. False after a message.
static bool read_polyhedron(const char*& text)
{
    enum { START, DIGITS, STARS, OTHER } state = START;
    int leading_digits = 0;
    bool leading_dot = false;
    for (const char* s = text; *s; ++s) {
        char c = *s;
        if (is_digit(c)) {
            // Digits count only at the very start, before a star or separator. Later ones belong
            // to tangles.
            if (state == START || state == DIGITS) {
                state = DIGITS;
                ++leading_digits;
            } else {
                state = OTHER;
            }
        } else if (c == ':') {
            conv.dots += 2;
            state = OTHER;
        } else if (c == '.') {
            ++conv.dots;
            if (state == START)
                leading_dot = true;
            state = OTHER;
        } else if (c == '*') {
            if (state == START)
                conway_message("Invalid polyhedron specification");
            // Stars count while they directly follow the leading digits or one another; a later
            // one is left for the parser as a product sign.
            if (state != OTHER) {
                ++conv.stars;
                state = STARS;
            }
        } else {
            state = OTHER;
        }
    }
    bool dot_test = true;
    if (conv.stars > 0 && leading_digits > 0) {
        // Saturated: a count past the table's is simply unknown.
        int n = 0;
        for (int i = 0; i < leading_digits; ++i)
            n = n > 100000 ? n : n * 10 + (text[i] - '0');
        conv.vertices = n;
        // Skips the prefix just read: 6**2.3 has one digit and two stars, leaving 2.3.
        text += leading_digits + conv.stars;
    } else if (conv.dots == 0) {
        // Neither stars nor separators: a plain algebraic tangle, whose blank letter means no
        // template is applied.
        conv.vertices = 1;
        conv.stars = 1;
        dot_test = false;
    } else {
        // Separators without a named polyhedron imply six vertices: 2.3 is read as 6*, and .2.3 as
        // 6** with the leading dot removed from both text and count.
        conv.vertices = 6;
        if (leading_dot) {
            conv.stars = 2;
            --conv.dots;
            ++text;
        } else {
            conv.stars = 1;
        }
    }
    // n vertices are parted by at most n - 1 dots, so 6* accepts five.
    if (dot_test && conv.dots >= conv.vertices)
        conway_message("Too many dots for indicated polyhedron type");
    init_polyhedra_table();
    const BasicPolyhedron* found = nullptr;
    for (const BasicPolyhedron& p : basic_polyhedra)
        if (p.vertices == conv.vertices && p.stars == conv.stars)
            found = &p;
    if (!found)
        conway_message("Unknown polyhedron.");
    else
        conv.letter = found->letter;
    return !conv.error;
}

// ---- the parser ----

namespace {

enum Token { TANGLE, END, CHARACTER };

struct Lexeme {
    Token kind;
    char c;
};

enum ItemKind { EXPR, OPERATOR, OPEN };

// An entry of the parse stack. text is set for expressions and null for operators and parentheses,
// which keep their character in op.
struct Item {
    ItemKind kind;
    char op;
    char* text;  // of an expression, from parser_alloc
};

}  // namespace

// Each digit or letter is a tangle of its own. Multi-digit runs have had `*' put between them by
// rewrite. At the end the position stays put, so further calls return END again.
static Lexeme conway_lex()
{
    while (*conv.read == ' ' || *conv.read == '\t')
        ++conv.read;
    char c = *conv.read;
    if (!c)
        return {END, 0};
    ++conv.read;
    if (is_digit(c) || is_tangle_letter(c) || c == 'i')
        return {TANGLE, c};
    return {CHARACTER, c};
}

// Binding of the binary and postfix operators; 0 for anything else.
static int precedence(char op)
{
    switch (op) {
    case '.': return 1;
    case ',': return 2;
    case '+': case '-': return 3;
    case '*': return 4;
    default: return 0;
    }
}

// Concatenates into a new list-owned block and leaves its inputs alone. On failure the message has
// been given, so callers only pass the null on.
static char* joined(const char* a, const char* b, const char* c)
{
    size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
    auto* s = static_cast<char*>(parser_alloc(la + lb + lc + 1));
    if (!s) {
        conway_message("Couldn't get memory during parsing");
        return nullptr;
    }
    memcpy(s, a, la);
    memcpy(s + la, b, lb);
    memcpy(s + la + lb, c, lc);
    return s;
}

static char* reduce_binary(char op, const char* left, const char* right)
{
    switch (op) {
    case '*':
        // Postfix order: 3*2 becomes 32*.
        return joined(left, right, "*");
    case ',': {
        size_t n = strlen(left);
        // A chain a,b,c stays flat: its left part is reflected already.
        if (n > 2 && strcmp(left + n - 2, "r#") == 0)
            return joined(left, right, "r#");
        char* reflected = joined(left, "r", "");
        return reflected ? joined(reflected, right, "r#") : nullptr;
    }
    default:  // '.': both stay on the stack for the template
        return joined(left, right, "");
    }
}

// Drops the n markers, which serve only the parser, and appends the template letter: 2.3 on 6*
// ends as 231111a. The result is copied to plain malloc memory because the parser's blocks are
// about to be freed.
static void conway_finish(const char* s)
{
    std::string kept;
    for (const char* p = s; *p; ++p)
        if (*p != 'n')
            kept += *p;
    if (!conv.error) {
        if (conv.letter != ' ')
            kept += conv.letter;
        conv.result = static_cast<char*>(malloc(kept.size() + 1));
        if (conv.result)
            memcpy(conv.result, kept.c_str(), kept.size() + 1);
        else
            conway_message("Couldn't get memory during parsing");
    }
    conv.finished = true;
}

namespace {

// The parser's stack; its depth counts the start state too, as a table
// parser's would.
struct ParseStack {
    std::vector<Item> items;

    bool push(const Item& item)
    {
        // The extra two are the start state and the item about to be pushed, so at most
        // CONWAY_STACK_LIMIT - 2 items are held.
        if ((int)items.size() + 2 >= CONWAY_STACK_LIMIT) {
            conway_message("parser stack overflow");
            return false;
        }
        items.push_back(item);
        return true;
    }
    size_t size() const { return items.size(); }
    Item& top(size_t down = 0) { return items[items.size() - 1 - down]; }

    // Reduces "expr op expr" while op binds at least as tightly as `floor`.
    bool reduce_down_to(int floor)
    {
        // An open parenthesis is not an OPERATOR, so reduction stops there. Reducing at equal
        // strength makes the operators group to the left. A floor of 0 reduces everything back to
        // the parenthesis or the bottom.
        while (size() >= 3 && top(1).kind == OPERATOR && precedence(top(1).op) >= floor) {
            char* s = reduce_binary(top(1).op, top(2).text, top(0).text);
            if (!s)
                return false;
            // Removes the operator and right operand; the left operand's slot then takes the
            // result, which was built before the items went.
            items.resize(size() - 2);
            top() = {EXPR, 0, s};
        }
        return true;
    }
};

}  // namespace

static bool expression_item(ParseStack& stack, char c)
{
    char text[2] = {c, 0};
    char* s = joined(text, "", "");
    return s && stack.push({EXPR, 0, s});
}

// Alternates between expecting an operand and expecting an operator. On any error it returns with
// conv.error set and no result.
static void conway_parse(const char* text)
{
    conv.read = text;
    ParseStack stack;
    bool operand_expected = true;
    for (;;) {
        Lexeme t = conway_lex();
        if (operand_expected) {
            bool pushed = false;
            if (t.kind == TANGLE)
                pushed = expression_item(stack, t.c);
            else if (t.kind == CHARACTER && t.c == '(')
                pushed = stack.push({OPEN, '(', nullptr});
            else
                conway_message("parse error");
            if (!pushed)
                return;
            // After `(' an operand is still due; after a tangle an operator is.
            operand_expected = t.kind == CHARACTER;
            continue;
        }
        if (t.kind == END) {
            if (!stack.reduce_down_to(0))
                return;
            // More than one item left over means a parenthesis was never closed.
            if (stack.size() != 1) {
                conway_message("parse error");
                return;
            }
            conway_finish(stack.top().text);
            return;
        }
        char c = t.kind == CHARACTER ? t.c : 0;
        int binding = precedence(c);
        if (c == ')') {
            if (!stack.reduce_down_to(0))
                return;
            if (stack.size() < 2 || stack.top(1).kind != OPEN) {
                conway_message("parse error");
                return;
            }
            // The ')' is shifted before "( expr )" is reduced.
            if (!stack.push({OPEN, ')', nullptr}))
                return;
            stack.items.pop_back();
            // The n marks the group as closed, so a following comma does not take its trailing r#
            // for a flat chain.
            char* s = joined(stack.top().text, "n", "");
            if (!s)
                return;
            stack.items.pop_back();
            stack.top() = {EXPR, 0, s};
        } else if (c == '+' || c == '-') {
            // Only products bind tighter, so the sign applies to a whole product but not across a
            // comma: 3*2+ gives 32*+, while 3,2+ gives 3r2+r#. The operator is pushed and popped
            // again merely to count the depth.
            if (!stack.reduce_down_to(binding + 1) || !stack.push({OPERATOR, c, nullptr}))
                return;
            stack.items.pop_back();
            char suffix[2] = {c, 0};
            char* s = joined(stack.top().text, suffix, "");
            if (!s)
                return;
            stack.top().text = s;
        } else if (binding) {
            // Reducing operators of the same strength first gives left grouping: 3*2*2 becomes
            // 32*2*.
            if (!stack.reduce_down_to(binding) || !stack.push({OPERATOR, c, nullptr}))
                return;
            operand_expected = true;
        } else {
            // Reached for an unknown character, and for a second operand with no operator before
            // it.
            conway_message("parse error");
            return;
        }
    }
}

// Returns a malloc'ed string that the caller frees, or null after an error. Null and empty text
// both convert to the tangle 1.
char* conway_to_tcalc(const char* text)
{
    conv.error = false;
    conv.finished = false;
    conv.result = nullptr;
    conv.stars = 0;
    conv.dots = 0;
    conv.vertices = 0;
    conv.letter = ' ';
    const char* rest = text ? text : "";
    if (read_polyhedron(rest)) {
        std::string rewritten = rewrite(rest, conv.vertices, conv.dots);
        conway_parse(rewritten.c_str());
    }
    parser_free_all();
    if (conv.error) {
        free(conv.result);
        conv.result = nullptr;
    }
    return conv.result;
}

// conway NOTATION | conway template [SUFFIX]
void cmd_conway(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "template")) {
        const char* suffix = w.count >= 2 ? w.words[2] : "";
        template_name_suffix = suffix;
        print_message("template name suffix set to `%s'\n", suffix);
        return;
    }
    if (w.count < 1) {
        print_error("Needs the Conway notation.");
        return;
    }
    char* s = conway_to_tcalc(w.words[1]);
    // The reason has already been printed by the converter, so nothing is added here.
    if (!s)
        return;
    print_message("tangle %s\n", s);
    tangle_calc_run(s, 1);
    free(s);
}
