// The sectioned binary knot file: recognising it, its section loop and its
// writer sequence. The load and save commands wrap these.
#pragma once
#include <cstdint>
#include <cstdio>

enum class KnotFileKind {
    knot_file,      // the header was read; the file stands at the first section
    lattice_steps,  // a lattice step string; the file is rewound
    text,           // any other file, read as a text format; the file is rewound
    unreadable,     // too short for a header (the message has been printed)
};

// What a file brought besides its components, for the loader's follow-ups.
struct KnotFileExtras {
    bool has_fraction = false;
    int fraction_p = 0, fraction_q = 0;
    bool had_twists = false;
    bool had_holders = false;
};

KnotFileKind recognise_knot_file(FILE* file, const char* name);
// The section loop after the header: 1 when it reached "endf". The new
// components and beads are appended to the link as the caller left it (its
// bead count is the offset of the tangle holders read). On failure the link
// has been emptied and "!aborting load" printed; the caller closes the file.
int read_knot_file_sections(FILE* file, KnotFileExtras* extras);
// The header, every section in the writer's order, and "endf"; 1 on success.
// The format picks the location section (0 LOCF, 1 LOCS, 2 LOCC, 4 LOCI,
// 14 LOCD, 21 CUBE). 0 when a CUBE section met a step that is no unit
// lattice step ("!bad increment seen! ..." printed, the file stops there)
// or when writing failed.
int write_knot_file(FILE* file, int save_format);

// ---- what the sections carry besides the link ----

// The fraction of a rational knot; q = 0: none. The loader stores a loaded
// FRAC here, the writer saves it.
struct RationalFraction {
    int32_t p = 0, q = 0;
};
extern RationalFraction rational_fraction;
extern int32_t loaded_date;  // the Date of the last file that had one (seconds since 1970)
// The clock of the Date section, seconds since 1970 (tests replace it).
extern int64_t (*knot_file_clock)();
// Runs the text of a COMM section, with secure mode on: execute_command_line
// unless a test or the fuzzer puts its own.
extern int (*knot_file_command_runner)(char* line);
extern int loaded_iteration;  // the iteration count the last knot-file load stored

// The floors above, which start-up sets: the lattice's CUBE section reader
// and writer (until then a CUBE section fails), and the lattice snap of the
// integer save format (nothing until then).
extern int (*handle_CUBE_section_hook)(FILE* file);
extern int (*write_CUBE_section_hook)(FILE* file, int c);
extern void (*snap_to_lattice_hook)();

// ---- section readers and writers ----
// Readers are called after the tag: 1 to go on, 0 (after a message) to fail
// the load. Per-component sections apply to the last component started.
int start_component_section(FILE* file);
int handle_Attr_section(FILE* file);
int handle_Mcyl_section(FILE* file);
int handle_Twst_section(FILE* file, KnotFileExtras* extras);
int handle_COLR_section(FILE* file);
int handle_LOCF_section(FILE* file);
int handle_LOCD_section(FILE* file);
int handle_LOCI_section(FILE* file);
int handle_LOCS_section(FILE* file);
int handle_LOCC_section(FILE* file);
int handle_COMM_section(FILE* file);
int handle_NAME_section(FILE* file);
int handle_VIEW_section(FILE* file);
int handle_Iter_section(FILE* file);
int handle_Date_section(FILE* file);
int handle_FRAC_section(FILE* file, KnotFileExtras* extras);
int handle_IDEN_section(FILE* file);
int handle_THOL_section(FILE* file, KnotFileExtras* extras);
int handle_WORM_section(FILE* file);
int handle_TRIA_section(FILE* file);
int handle_ATGC_section(FILE* file);
int handle_DNAL_section(FILE* file);
// The looping model, which start-up sets: handed each DNAL section the reader
// checked (a null payload for one of another length, reported and skipped),
// and writing the section itself; until then DNAL is kept in the store below.
extern void (*DNAL_section_read_hook)(const unsigned char* payload, int length);
extern void (*write_DNAL_section_hook)(FILE* file);
// The META sections of the metadata list. The writer puts one section, tag
// included, per entry in list order; the reader is called after the tag and appends
// the pair it reads: 1 on success, 0 (after a message) on a bad section.
void write_META_section(FILE* file);
int handle_META_section(FILE* file);
int handle_CELT_section(FILE* file);
// The Celtic designer, which start-up sets; until then CELT sections are
// kept in the store below. The reader hands it each record it has checked
// (sizes, the cell count, Mesh neighbours and facing edges) as a file of its
// own holding the record code (1 already read as "grid") and the body; its
// answer is the reader's. The writer lets it write the whole section.
extern int (*handle_CELT_record_hook)(FILE* record);
extern void (*write_CELT_section_hook)(FILE* file);
// A CELT record describes at most this many cells; more is a bad count.
constexpr long long CELT_CELL_LIMIT = 250000;
// The worms' owner, which start-up sets; until then WORM sections are kept
// in the store below. A knot-file load frees the worms before its sections
// are read and, once it succeeded, has the owner take the WORM sections it
// kept out of the store; the writer lets the owner write every WORM section.
extern void (*worm_free_all_hook)();
extern void (*worms_loaded_hook)();
extern void (*write_WORM_section_hook)(FILE* file);
int skip_unknown_section(FILE* file, const char* tag);

void write_NAME_section(FILE* file);
void write_IDEN_section(FILE* file);
void write_FRAC_section(FILE* file);
void write_Attr_section(FILE* file, int c);  // with Mcyl while radii are per component
void write_COLR_section(FILE* file, int c);
void write_LOCF_section(FILE* file, int c);
void write_LOCS_section(FILE* file, int c);
void write_LOCC_section(FILE* file, int c);
// Rounds to integers; the writer sequence first moves bead 0 onto the lattice.
void write_LOCI_section(FILE* file, int c);
void write_LOCD_section(FILE* file, int c);
void write_THOL_section(FILE* file);
void write_WORM_section(FILE* file);
void write_TRIA_section(FILE* file, int c);
void write_ATGC_section(FILE* file, int c);
void write_DNAL_section(FILE* file);
void write_CELT_section(FILE* file);

// For the readers of other modules' sections: each prints its message and
// returns 0, so that a reader can return it.
int knot_file_short_read();  // "!end of data before end of file"
int knot_file_bad_value(const char* what, const char* tag, long long value);
// 1 when a component has been started, else 0 after the message.
int knot_file_has_component(const char* tag);

// ---- sections kept for subsystems not built yet ----
// The tangle holders (THOL), worms (WORM), base-pair triads (TRIA), base
// sequences (ATGC), DNA-looping state (DNAL) and, until the Celtic designer
// is set (above), Celtic grid (CELT) of the last load are validated and kept
// here as read, so that a load and save round trip loses nothing; the writer
// puts them back in its order. An owner that takes its sections over reads
// them here once and forgets them.
//
// A load starts afresh with worms, triads and sequences; a load into an
// empty link also drops the holders, the DNAL and the CELT kept before; a
// failed load leaves the store as it stood after that start.
//
// Payloads are the bytes after the length field, except WORM's: its 16k +
// 16 bytes (version, start point, k segments) while its length field says
// 16k + 4. A CELT record code of 1 is kept as "grid". As their readers have
// it, triads belong to beads in reading order (the k-th triad read is bead
// k's) and sequences to components in reading order (the k-th is component
// k's); the component a section followed is recorded beside.
struct KeptSection {
    char tag[5];
    int component;  // the last component started before it (TRIA, ATGC), else -1
    int order;      // sections of its tag read before it in its load
    int length;     // payload bytes
    const unsigned char* payload;  // valid until the store changes
};
// In reading order; false past the last one.
bool kept_section(const char* tag, int index, KeptSection* out);
int kept_section_count(const char* tag);

// A THOL holder: bead numbers already shifted by the bead count before the
// load, mirrored when any number was negative in the file.
struct KeptHolder {
    int32_t bead[4];
    int32_t mirrored;
};
constexpr int KEPT_HOLDER_LIMIT = 30;
int kept_holder_count();
const KeptHolder* kept_holders();
// Bead b left the link: every holder bead above it moves down one.
void kept_holders_bead_deleted(int b);
// Beads were renumbered: holder bead i becomes new_numbers[i] (count entries).
void kept_holders_renumber(const int* new_numbers, int count);

// The tangle holders' owner puts its table back after each change.
void set_kept_holders(const KeptHolder* list, int count);
// How many holders the last knot-file load kept from before it (0 for a
// load into an empty link); the loaded ones follow them.
int kept_holders_before_load();
// Start-up points it at the tangle holders: called after every load that
// succeeded, with the holders the load kept.
extern void (*kept_holders_loaded_hook)(int holders_before);

// Forgets the kept sections of that tag ("THOL" for the holders); null
// forgets all of them.
void forget_kept_sections(const char* tag);

// The base-pair triads' owner, which start-up sets; until then TRIA and
// ATGC sections are kept in the store. It is told at the start of every
// knot-file load, handed each section after its length has been read and
// checked (it reads the payload: 1 to go on, 0 after a message to fail the
// load), and writes the sections of a component.
extern void (*triads_load_begin_hook)();
extern int (*handle_TRIA_section_hook)(FILE* file, int length);
extern int (*handle_ATGC_section_hook)(FILE* file, int length);
extern void (*write_TRIA_section_hook)(FILE* file, int c);
extern void (*write_ATGC_section_hook)(FILE* file, int c);
