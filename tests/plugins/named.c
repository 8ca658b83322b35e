/* A named test plug-in that uses every helper. Its callback's first word
 * picks a check; everything it reports goes through send_command ("echo"). */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "quorvane_plugin.h"

/* The helper pointers are filled in by init and used by everything below, so init has to run
   before named_call. From then on named_call picks a check by its first word, the check calls
   helpers through these pointers, and its findings go out as echo commands. */
static PluginLookupHelper lookup;
static PluginRandInteger rand_integer;
static PluginRandUniform rand_uniform;
static PluginRandomUnitVector random_unit_vector;
static PluginZeroVector zero_vector;
static PluginMultVector mult_vector;
static PluginAddVector add_vector;
static PluginStartComponent start_component;
static PluginFinishComponent finish_component;
static PluginSendCommand send_command;

static void say(const char* text)
{
    /* Room for "echo " and the longest text built here: 5 characters plus 399 from a 400-byte
       buffer, and the terminator. */
    char line[440];
    snprintf(line, sizeof line, "echo %s", text);
    send_command(line);
}

static void say_vector(const char* what, const Vector* v)
{
    char text[200];
    snprintf(text, sizeof text, "%s %g %g %g", what, v->x, v->y, v->z);
    say(text);
}

void init(int reserved, const char* greeting, PluginSetCallbackName set_callback_name,
          PluginLookupHelper lookup_helper)
{
    /* Stored first because each fetch below goes through it; send_command must in turn be set
       before say is called. */
    lookup = lookup_helper;
    rand_integer = (PluginRandInteger)lookup(QV_HELPER_RAND_INTEGER);
    rand_uniform = (PluginRandUniform)lookup(QV_HELPER_RAND_UNIFORM);
    random_unit_vector = (PluginRandomUnitVector)lookup(QV_HELPER_RANDOM_UNIT_VECTOR);
    zero_vector = (PluginZeroVector)lookup(QV_HELPER_ZERO_VECTOR);
    mult_vector = (PluginMultVector)lookup(QV_HELPER_MULT_VECTOR);
    add_vector = (PluginAddVector)lookup(QV_HELPER_ADD_VECTOR);
    start_component = (PluginStartComponent)lookup(QV_HELPER_START_COMPONENT);
    finish_component = (PluginFinishComponent)lookup(QV_HELPER_FINISH_COMPONENT);
    send_command = (PluginSendCommand)lookup(QV_HELPER_SEND_COMMAND);
    char text[200];
    snprintf(text, sizeof text, "init got %d and %s", reserved, greeting);
    say(text);
    /* The name has to match the exported function at the end, which is why that one is not static. */
    set_callback_name("named_call");
}

static void check_helpers(void)
{
    char text[200];
    /* Both flags start true and a single bad draw clears them for good, so 1 means all 1000 draws
       passed. */
    int low = 1, high = 1;
    for (int k = 0; k < 1000; ++k) {
        int r = rand_integer(3, 7);
        /* The upper argument is excluded: 7 itself counts as a failure. */
        if (r < 3 || r > 6)
            low = 0;
        double u = rand_uniform();
        /* Written as a negated range so that a NaN fails as well. */
        if (!(u > 0 && u < 1))
            high = 0;
    }
    snprintf(text, sizeof text, "rand_integer in 3 to 6: %d, rand_uniform inside 0 to 1: %d", low, high);
    say(text);
    Vector v, w, sum;
    random_unit_vector(&v);
    snprintf(text, sizeof text, "random unit vector of length %.6f",
             sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    say(text);
    zero_vector(&v);
    say_vector("zero", &v);
    Vector a = {1, 2, 3};
    /* The product 2 4 6 stays in w and feeds the sum below, which comes to 3 6 9. */
    mult_vector(&w, 2, &a);
    say_vector("2 times 1 2 3 is", &w);
    add_vector(&sum, &a, &w);
    say_vector("1 2 3 plus 2 4 6 is", &sum);
}

/* build N R: a circle of N beads of radius R in the xy plane. */
static void build_circle(const char* count, const char* radius)
{
    /* These defaults stand when a word is not a number: no beads, radius 1. */
    int n = 0;
    double r = 1;
    sscanf(count, "%d", &n);
    sscanf(radius, "%lf", &r);
    Vector* out = start_component(n);
    if (!out) {
        say("start_component gave no room");
        return;
    }
    for (int k = 0; k < n; ++k) {
        /* Dividing by n leaves the last bead one step short of the first: 4 beads of radius 2
           start at 2 0, 0 2, -2 0 and 0 -2. */
        double angle = 6.283185307179586 * k / n;
        out[k].x = r * cos(angle);
        out[k].y = r * sin(angle);
        out[k].z = 0;
    }
    char text[100];
    snprintf(text, sizeof text, "finish_component gave %d", finish_component());
    say(text);
}

/* Lists the words, runs a command line (which the program tokenises) and
 * lists them again: they are still the callback's. */
static void list_words(char* first)
{
    char text[400];
    for (int pass = 0; pass < 2; ++pass) {
        /* The list ends at the first empty word or at the word limit, whichever comes first. */
        for (int k = 0; k < QUORVANE_CALL_WORDS && QUORVANE_WORD(first, k)[0]; ++k) {
            snprintf(text, sizeof text, "word %d: %s", k, QUORVANE_WORD(first, k));
            say(text);
        }
        /* Runs between the passes only, so the second listing shows whether the words survived
           another command being split up. */
        if (pass == 0)
            send_command("echo a b c d e f g h");
    }
}

/* send WORD ...: the rest as one command line, and what it returned. */
static void send_rest(char* first)
{
    char line[600] = "";
    /* Starts at 1 to leave out the word "send" itself. */
    for (int k = 1; k < QUORVANE_CALL_WORDS && QUORVANE_WORD(first, k)[0]; ++k) {
        if (k > 1)
            strncat(line, " ", sizeof line - strlen(line) - 1);
        /* The bound is the room left less one for the terminator, so an overlong line is cut
           short. */
        strncat(line, QUORVANE_WORD(first, k), sizeof line - strlen(line) - 1);
    }
    /* Kept in a variable before reporting, because say issues a send_command of its own. */
    int result = send_command(line);
    char text[100];
    snprintf(text, sizeof text, "send_command gave %d", result);
    say(text);
}

void named_call(char* first)
{
    char text[400];
    if (strcmp(first, "helpers") == 0) {
        check_helpers();
    } else if (strcmp(first, "build") == 0) {
        build_circle(QUORVANE_WORD(first, 1), QUORVANE_WORD(first, 2));
    } else if (strcmp(first, "changed") == 0) {
        /* A command line between start and finish that builds a link. */
        Vector* out = start_component(4);
        /* A null start skips only the clearing; the command and the finish still run and report. */
        if (out)
            memset(out, 0, 4 * sizeof(Vector));
        send_command(QUORVANE_WORD(first, 1));
        snprintf(text, sizeof text, "finish_component after a change gave %d", finish_component());
        say(text);
    } else if (strcmp(first, "finish") == 0) {
        snprintf(text, sizeof text, "finish_component alone gave %d", finish_component());
        say(text);
    } else if (strcmp(first, "lookup") == 0) {
        /* The pointer is only tested against null, never called, so any name can be tried. */
        void* found = lookup(QUORVANE_WORD(first, 1));
        snprintf(text, sizeof text, "lookup of %s gave %s", QUORVANE_WORD(first, 1),
                 found ? "a function" : "null");
        say(text);
    } else if (strcmp(first, "words") == 0) {
        list_words(first);
    } else if (strcmp(first, "send") == 0) {
        send_rest(first);
    } else {
        snprintf(text, sizeof text, "named plug-in called with `%s'", first);
        say(text);
    }
}
