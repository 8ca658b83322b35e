// Constructor programs: looked up on the execute path, started without a
// shell, their output executed line by line, pass after pass, and their
// temporary files removed afterwards.
#include "runtime/constructors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/command_words.h"
#include "runtime/commands.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/programs.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"

// Starts an outside program once per pass and gives the lines it prints to the command executor,
// except those beginning with "%", which steer the run. cmd_construct copies its words and calls
// run_constructor, which finds the program, settles the base name of the exchanged files and calls
// run_pass until a pass does not ask for another. Executing a printed line overwrites the shared
// command words, so the copies must come first. The fixed base name outlasts a run and decides
// whether the files are kept.
static char* fixed_base_name = nullptr;  // set by construct -basename, never cleared

static std::string executable_name(const char* name)
{
    return std::string("QV-cons-") + name;
}

std::string find_constructor(const char* name)
{
    return find_on_exec_path(executable_name(name).c_str(), true);
}

void report_constructor_location(const char* name)
{
    std::string path = find_constructor(name);
    if (path.empty()) {
        print_error("!constructor `%s' not found in path", executable_name(name).c_str());
        return;
    }
    print_message("Constructor `%s' executable is `%s'\n", name, path.c_str());
    // Without a resource folder the standard location is built from ".". The comparison below is
    // of text, so the same folder spelled differently still prints the second message.
    std::string standard = std::string(folders[RESOURCE_FOLDER] ? folders[RESOURCE_FOLDER] : ".") +
                           "/" + platform_name + "/" + executable_name(name);
    if (path != standard)
        print_message("Standard location is `%s'.\n", standard.c_str());
}

bool constructor_word_travels(const char* word)
{
    size_t length = strlen(word);
    // The tokeniser reads a backslash form again, and the dispatcher takes a
    // last ">" or ">>" as redirection, quoted or not.
    return length > 0 && length <= MAX_WORD_LENGTH && !strchr(word, '"') && word[0] != '\\' &&
           strcmp(word, ">") != 0 && strcmp(word, ">>") != 0;  // exact: redirection words
}

// Nothing is escaped here: a double quote inside the word would end the quoted text early. Test
// the word with constructor_word_travels first.
void append_quoted_word(std::string& line, const char* word)
{
    line += " \"";
    line += word;
    line += '"';
}

void set_constructor_base_name(const char* base)
{
    set_string(&fixed_base_name, base);
}

namespace {

// too_long means the complaint has already been printed, so callers must not report that line
// again.
enum class ProtocolLine { line, too_long, end };

// One whole line of the constructor's output, without its newline; a line
// longer than the protocol allows is refused and dropped whole.
ProtocolLine read_protocol_line(FILE* output, std::string& line)
{
    line.clear();
    bool too_long = false;
    int c;
    // Reading goes on to the newline even past the limit, so the next call starts on a fresh line.
    // The 554th character is still kept; a 555th makes the line too long.
    while ((c = getc(output)) != EOF && c != '\n') {
        if ((int)line.size() < CONSTRUCTOR_LINE_LIMIT)
            line += (char)c;
        else
            too_long = true;
    }
    // A last line without a newline still counts as a line; the end is reported when not one
    // character came before it.
    if (c == EOF && line.empty() && !too_long)
        return ProtocolLine::end;
    if (too_long) {
        print_error("!Input line too long.");
        return ProtocolLine::too_long;
    }
    return ProtocolLine::line;
}

bool begins_with(const std::string& line, const char* prefix)
{
    // A line shorter than the prefix compares unequal, so it needs no length test.
    return line.compare(0, strlen(prefix), prefix) == 0;
}

// run_constructor goes on for again and treats done and stop alike.
enum class PassEnd { done, again, stop };

struct Run {
    std::string path;
    std::string base;
    // Borrowed from the caller of run_constructor, so it must outlive the run.
    const std::vector<std::string>* arguments;
    // Shared by the passes: one "% no temp files" in any of them keeps the files for good, as
    // nothing sets this back to true.
    bool remove_files;
};

// One start of the constructor: the handshake line, then every line as it
// arrives.
PassEnd run_pass(Run& run, int pass)
{
    std::string pass_text = std::to_string(pass);
    std::vector<char*> argv;
    // The program receives its own path, the base name, the pass number from 0, then the user's
    // arguments. These are pointers into run and pass_text, which must stay unchanged until the
    // program has started.
    argv.push_back(run.path.data());
    argv.push_back(run.base.data());
    argv.push_back(pass_text.data());
    for (const std::string& argument : *run.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    FILE* output = nullptr;
    int pid = start_program(run.path.c_str(), argv.data(), nullptr, nullptr, &output);
    if (pid < 0) {
        print_error("!can't open output pipe!");
        return PassEnd::stop;
    }
    std::string line;
    ProtocolLine got = read_protocol_line(output, line);
    // The first line must begin with "% Quorvane". Otherwise the run ends before any output is
    // executed, and this also covers a program that prints nothing.
    if (got != ProtocolLine::line || !begins_with(line, "% Quorvane")) {
        if (got != ProtocolLine::too_long) {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            print_error("!constructor failed, returning: %s", line.c_str());
        }
        finish_program(pid, output);
        return PassEnd::stop;
    }
    PassEnd end = PassEnd::done;
    for (;;) {
        service_mild_interrupt();
        // A mild interrupt that finds no script clears keep_going, and that ends the run here
        // before the next line is read.
        if (!keep_going || !program_running) {
            end = PassEnd::stop;
            break;
        }
        got = read_protocol_line(output, line);
        if (got == ProtocolLine::end)
            break;
        if (got == ProtocolLine::too_long)
            continue;
        // An empty line has '\0' here and goes to the executor, which does nothing and returns 1.
        if (line[0] != '%') {
            if (!execute_command_line(line.data())) {
                end = PassEnd::stop;  // a stop among its lines ends the run
                break;
            }
        } else if (begins_with(line, "% run again"))
            end = PassEnd::again;
        else if (begins_with(line, "% no temp files"))
            run.remove_files = false;
    }
    finish_program(pid, output);
    return end;
}

}  // namespace

void run_constructor(const char* name, const std::vector<std::string>& arguments)
{
    Run run;
    run.path = find_constructor(name);
    if (run.path.empty()) {
        print_error("!constructor `%s' not found in path", executable_name(name).c_str());
        return;
    }
    // enter_nesting prints its own complaint and counts nothing when it refuses, so this return
    // must not call leave_nesting.
    if (!enter_nesting())  // a constructor that runs itself ends here
        return;
    if (fixed_base_name)
        run.base = fixed_base_name;
    else {
        char base[MESSAGE_BUFFER_SIZE];
        temporary_file_name(base, sizeof base);
        run.base = base;
    }
    run.arguments = &arguments;
    run.remove_files = !fixed_base_name;
    for (int pass = 0;; ++pass) {
        if (run_pass(run, pass) != PassEnd::again)
            break;
        // Passes count from 0, so the message comes when pass 999 asks for another, after 1000
        // starts.
        if (pass + 1 == CONSTRUCTOR_PASS_LIMIT) {
            print_error("!constructor asked for too many passes (%d), stopping",
                        CONSTRUCTOR_PASS_LIMIT);
            break;
        }
    }
    leave_nesting();
    if (run.remove_files)
        remove_temporary_files(run.base.c_str());
    else if (fixed_base_name)
        execute_command_line_stub("echo *** not removing temporary files");
}

// construct NAME [ARG ...]  |  construct -whereis NAME  |  construct -basename BASE
void cmd_construct(CommandWords& w)
{
    if (w.count == 0) {
        print_error("!needs some parameters");
        return;
    }
    if (w.count == 2 && is_abbrev(w.words[1], "-whereis")) {
        report_constructor_location(w.words[2]);
        return;
    }
    if (w.count == 2 && is_abbrev(w.words[1], "-basename")) {
        set_constructor_base_name(w.words[2]);
        return;
    }
    // The words are overwritten by the lines the constructor prints.
    std::string name = w.words[1];
    std::vector<std::string> arguments;
    for (int k = 2; k <= w.count; ++k)
        arguments.emplace_back(w.words[k]);
    run_constructor(name.c_str(), arguments);
}

// whereis FILE
void cmd_whereis(CommandWords& w)
{
    if (w.count == 0) {
        print_error("!needs some parameters");
        return;
    }
    FILE* file = nullptr;
    // The flag is global, so it goes back to 0 straight after the call, before the early return.
    // The file is opened just to find it and is closed unread.
    copy_found_path = 1;
    int found = open_in_path(w.words[1], "r", &file);
    copy_found_path = 0;
    if (!found)
        return;
    fclose(file);
    print_message_text(message_buffer);
    print_message_text("\n");
}
