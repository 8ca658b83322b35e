/* What a plug-in library of Quorvane exports, and what it gets back.
 *
 * Plain C. Build a shared library "libNAME.so" and put it in a folder of
 * the program's execute path ("path FOLDER x", the working folder, or
 * ~/.local/lib/quorvane/plugins). Three kinds exist:
 *
 * - A named plug-in, loaded by "plugin load NAME", exports "init" (a
 *   PluginInit). The program calls it once with a greeting and two
 *   functions: set_callback_name names the plug-in's callback (a
 *   PluginCallback it exports), lookup_helper hands out the program's
 *   helpers by name (the QV_HELPER_ names below). "plugin call NAME ..."
 *   calls the callback with the words after NAME.
 * - The update plug-in "libupdate.so" exports "update", "copy" and "paste"
 *   (each a PluginUpdateFunction). While the parameter extforce is set,
 *   every relaxation step calls update; "plugin tpaste" calls paste,
 *   "plugin tcopy" copy, "plugin tupdate" update.
 * - The hedgehog generator "libgenHH.so" exports "genHH" (a
 *   PluginGenerator), run by "plugin genHH N".
 *
 * Every call happens on the program's main thread.
 */
#ifndef QUORVANE_PLUGIN_H
#define QUORVANE_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* A point or direction. Code that already has a struct Vector of three
 * doubles (the program itself) defines QUORVANE_HAVE_VECTOR first. */
#ifndef QUORVANE_HAVE_VECTOR
typedef struct Vector {
    double x, y, z;
} Vector;
#else
typedef struct Vector Vector;
#endif

/* Words of "plugin call NAME WORD ...": the callback gets the first WORD;
 * word k lies QUORVANE_WORD_STRIDE * k characters further on. There are
 * QUORVANE_CALL_WORDS of them; those past the last typed are empty. They
 * are the plug-in's to read for the whole call, also after send_command. */
#define QUORVANE_WORD_STRIDE 260
#define QUORVANE_CALL_WORDS 51
#define QUORVANE_WORD(first, k) ((first) + QUORVANE_WORD_STRIDE * (k))

typedef void (*PluginSetCallbackName)(const char* name);
/* The helper's address, or null (after a message) for an unknown name. */
typedef void* (*PluginLookupHelper)(const char* name);

/* reserved is 0; greeting is "hello from Quorvane". */
typedef void (*PluginInit)(int reserved, const char* greeting,
                           PluginSetCallbackName set_callback_name,
                           PluginLookupHelper lookup_helper);
typedef void (*PluginCallback)(char* first_word);

/* The update plug-in's view of the link: beads[0 .. nbeads - 1]. copy may
 * write at most nbeads positions. */
typedef struct PluginData {
    int reserved; /* 0 */
    int nbeads;
    Vector* beads;
} PluginData;
typedef void (*PluginUpdateFunction)(PluginData* data);

/* Writes n positions from beads[0]; true when it did. uniform is the
 * program's random number in (0, 1). */
typedef int (*PluginGenerator)(int n, Vector* beads, double (*uniform)(void));

/* Helpers, by the name given to lookup_helper, and the type to cast its
 * result to. */
#define QV_HELPER_RAND_INTEGER "rand_integer"
typedef int (*PluginRandInteger)(int low, int high); /* low .. high - 1 */
#define QV_HELPER_RAND_UNIFORM "rand_uniform"
typedef double (*PluginRandUniform)(void); /* in (0, 1) */
#define QV_HELPER_RANDOM_UNIT_VECTOR "random_unit_vector"
typedef void (*PluginRandomUnitVector)(Vector* out);
#define QV_HELPER_ZERO_VECTOR "zero_vector"
typedef void (*PluginZeroVector)(Vector* out);
#define QV_HELPER_MULT_VECTOR "mult_vector"
typedef void (*PluginMultVector)(Vector* out, double s, const Vector* v); /* s v */
#define QV_HELPER_ADD_VECTOR "add_vector"
typedef void (*PluginAddVector)(Vector* out, const Vector* a, const Vector* b);
/* Empties the link and makes room for n beads: write n positions from the
 * array returned (null when there is no room), then finish_component. */
#define QV_HELPER_START_COMPONENT "start_component"
typedef Vector* (*PluginStartComponent)(int n);
/* The n beads become one closed component; false without a start, or when
 * the link changed since (a command sent in between, say). */
#define QV_HELPER_FINISH_COMPONENT "finish_component"
typedef int (*PluginFinishComponent)(void);
/* Runs a command line; 0 when it asked to stop, else 1. */
#define QV_HELPER_SEND_COMMAND "send_command"
typedef int (*PluginSendCommand)(const char* line);

#ifdef __cplusplus
}
#endif

#endif /* QUORVANE_PLUGIN_H */
