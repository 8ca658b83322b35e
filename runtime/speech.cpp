// Speech through espeak-ng: an argument vector, never a shell; waited for
// unless in the background, background speakers reaped later.
#include "runtime/speech.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/programs.h"
#include "runtime/strings.h"

// Speaks text by running espeak-ng as a child process. Both say_text and speak_in_background end
// in speak, which collects finished background children, finds the program, builds its arguments
// and then either waits for the child or records its pid. When the program is not found or does
// not start, the text is printed instead. cmd_say sets the switches below, or joins its words and
// hands them to say_text while speech is on.
int speech_on = 0;
int speech_background = 0;
std::string speech_voice;

extern char** environ;

static const char* const speech_program = "espeak-ng";
constexpr size_t SAY_TEXT_LIMIT = 799;

// Pids of children nobody has waited for yet. speak adds them, and reap_background_speakers takes
// them out once they have ended.
static std::vector<int> background_speakers;
// The voice list is read once for each espeak-ng found.
static std::string voices_program;
// Belongs to the path in voices_program, and the two change together in voices_of. It stays empty
// when the listing could not be started, and speech_arguments then leaves out the voice.
static std::vector<std::string> voices_known;

static std::string lower_text(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (char& c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

// A row "5 en-gb M English gmw/en (en 2)" gives "en-gb", "english", "gmw/en", "en" and, from the
// parentheses, "en" again. Duplicates do no harm, as the list is only searched.
std::vector<std::string> voice_names_of_listing(const std::string& listing)
{
    std::vector<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);  // the column heads
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string pty, language, gender, name, file, other;
        // Rows with fewer than five fields, blank lines among them, give no names.
        if (!(fields >> pty >> language >> gender >> name >> file))
            continue;
        names.push_back(lower_text(language));
        names.push_back(lower_text(name));
        names.push_back(lower_text(file));
        size_t slash = file.rfind('/');
        if (slash != std::string::npos)
            names.push_back(lower_text(file.substr(slash + 1)));
        // Other languages come as "(en 2)(en-gb 3)".
        std::getline(fields, other);
        for (size_t open = other.find('('); open != std::string::npos;
             open = other.find('(', open + 1)) {
            size_t end = other.find_first_of(" )", open + 1);
            // For "(en 2)" open is 0 and end is 3, so two characters are taken. With no blank or
            // parenthesis after the name, end is npos and the rest of the line is taken.
            std::string language = other.substr(open + 1, end == std::string::npos ? end : end - open - 1);
            if (!language.empty())
                names.push_back(lower_text(language));
        }
    }
    return names;
}

static bool voice_is_known(const char* voice, const std::vector<std::string>& known)
{
    // A variant after "+" ("en+m3") leaves the voice itself to look up.
    std::string base = voice;
    // The known names are in lower case, so the base must be too. "EN+m3" is looked up as "en",
    // while "+m3" leaves an empty base and counts as unknown.
    base = lower_text(base.substr(0, base.find('+')));
    return !base.empty() && std::find(known.begin(), known.end(), base) != known.end();
}

std::vector<std::string> speech_arguments(const char* voice, const std::vector<std::string>& known,
                                          const char* wav_file, const char* text)
{
    std::vector<std::string> arguments{speech_program};
    // An unknown voice is dropped, not passed on, so espeak-ng uses its default. A known one goes
    // out as typed, variant included.
    if (voice && *voice && voice_is_known(voice, known)) {
        arguments.push_back("-v");
        arguments.push_back(voice);
    }
    if (wav_file && *wav_file) {
        arguments.push_back("-w");
        arguments.push_back(wav_file);
    }
    arguments.push_back(text);
    return arguments;
}

std::string say_words_text(const char* const* words, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        text += words[i];
    }
    if (text.size() > SAY_TEXT_LIMIT)
        text.resize(SAY_TEXT_LIMIT);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// espeak-ng along the execute path, then along PATH; empty when neither has it.
static std::string find_speech_program()
{
    std::string found = find_on_exec_path(speech_program, true);
    // A hit that this process may not execute is passed over in favour of PATH.
    if (!found.empty() && access(found.c_str(), X_OK) == 0)
        return found;
    return find_on_system_path(speech_program);
}

static const std::vector<std::string>& voices_of(const std::string& program)
{
    if (program == voices_program)
        return voices_known;
    // The path is stored before the program runs, so a failed start is remembered as well and not
    // repeated at each call.
    voices_program = program;
    voices_known.clear();
    std::string name = speech_program, option = "--voices";
    char* argv[] = {name.data(), option.data(), nullptr};
    FILE* output = nullptr;
    int pid = start_program(program.c_str(), argv, nullptr, nullptr, &output);
    if (pid < 0)
        return voices_known;
    std::string listing;
    char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, output)) > 0)
        listing.append(piece, n);
    finish_program(pid, output);
    voices_known = voice_names_of_listing(listing);
    return voices_known;
}

static void reap_background_speakers()
{
    // waitpid gives 0 while the child runs, so its entry stays. An error such as ECHILD means
    // there is nothing left to wait for and removes the entry, but an interrupted call keeps it
    // for the next round.
    std::erase_if(background_speakers, [](int pid) {
        int status;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno != EINTR);
    });
}

// espeak-ng with nothing to read and nowhere to talk: without an audio
// device its complaints would fill the terminal, and they are not ours.
static int start_speaker(const char* program, char* const argv[])
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // posix_spawn returns an error number instead of setting errno, and pid is meaningful only
    // when that number is 0.
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

static void speak(const char* voice, const char* text, bool background)
{
    reap_background_speakers();
    std::string program = find_speech_program();
    if (program.empty()) {
        print_message("%s\n", text);
        return;
    }
    std::vector<std::string> arguments =
        speech_arguments(voice, voices_of(program), getenv("QUORVANE_SPEECH_FILE"), text);
    // These pointers lead into the strings of arguments, which must stay unchanged until the child
    // has been started.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Pending messages come out before the speech, since a foreground speaker holds up this
    // function until it ends.
    fflush(stdout);
    fflush(stderr);
    int pid = start_speaker(program.c_str(), argv.data());
    if (pid < 0) {
        print_message("%s\n", text);
        return;
    }
    if (background)
        background_speakers.push_back(pid);
    else
        finish_program(pid, nullptr);
}

void say_text(const char* text)
{
    // Speech being off does not stop this function; only cmd_say tests the switch before calling
    // it.
    if (params.verbose >= 2 && !speech_on) {
        std::string call = "say";
        if (!speech_voice.empty())
            call += " -v " + speech_voice;
        call += std::string(" \"") + text + "\"";
        if (speech_background)
            call += " &";
        print_message("%s\n", call.c_str());
    }
    speak(speech_voice.c_str(), text, speech_background != 0);
}

void say_reset()
{
    speech_on = 0;
    speech_background = 0;
    reap_background_speakers();
}

void speak_in_background(const char* voice, const char* text)
{
    speak(voice, text, true);
}

// say -on | -off | -voice NAME | -bg | WORDS...
void cmd_say(CommandWords& w)
{
    const char* first = w.words[1];
    // Options work while speech is off, or "-on" could not be reached. By the order of the tests
    // "-" and "-o" mean "-on", and "-of" is the shortest form of "-off". "-voice" without a name
    // goes back to the default voice.
    if (first[0] == '-') {
        // Options in this order pick abbreviations; others are ignored.
        if (is_abbrev(first, "-on"))
            speech_on = 1;
        else if (is_abbrev(first, "-off"))
            speech_on = 0;
        else if (is_abbrev(first, "-voice"))
            speech_voice = w.count >= 2 ? w.words[2] : "";
        else if (is_abbrev(first, "-bg"))
            speech_background = 1;
        return;
    }
    if (!speech_on)
        return;
    const char* words[MAX_ARGUMENTS];
    // The words to speak begin at index 1, hence the shift by one.
    for (int i = 0; i < w.count; ++i)
        words[i] = w.words[i + 1];
    std::string text = say_words_text(words, w.count);
    if (!text.empty())
        say_text(text.c_str());
}
