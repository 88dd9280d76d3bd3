/*
 * Turns script text into a list of commands, and commands back into text. Tokenize splits a line
 * into words, a LineParser fills one Command from them, and Parse collects the commands of the
 * whole text. An error is recorded with its file and line and reading goes on with the next line,
 * so one pass can report several. Included scripts go through Parse again, sharing a chain of the
 * files being read, which LoadScript starts and ParseScript leaves null. FormatCommand writes the
 * same grammar that LineParser reads, so a change to one usually needs the other changed too.
 */
#include "sim/script/script.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

// Splits a line into words; "quoted text" is one word (with \" and \\ escapes).
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment starts only where a word could start: in "a#b" the sign is part of the word,
    // because a bare word ends at white space or ';' alone.
    if (c == '#') break;
    if (c == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // The character after a backslash is taken as it is, whichever it is, so an escaped quote
        // does not close the text. A backslash that ends the line is kept as an ordinary
        // character.
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w += line[i++];
      }
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
      // The mark keeps quoted text apart from keywords, numbers and the ';' separator: tap
      // "center" looks for an object of that name, while tap center does not. Empty quotes still
      // give a word, made of the mark alone.
      words.push_back("\"" + w);  // a leading quote marks quoted words
      continue;
    }
    // A bare word stops at ';' too, so "back;pause" gives three words without any spaces.
    if (c == ';') {
      words.push_back(";");  // joins commands given in the same frame
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return true;
}

bool IsQuoted(const std::string& w) { return !w.empty() && w[0] == '"'; }
std::string Unquote(const std::string& w) { return IsQuoted(w) ? w.substr(1) : w; }

// The whole word must be a number: "1.5x" is refused because strtod stops at the x. strtod also
// reads "inf" and "nan", which the last test turns down. The output may have been written even
// when the answer is false.
bool ParseNumber(const std::string& w, double& out) {
  if (w.empty() || IsQuoted(w)) return false;
  char* end = nullptr;
  out = std::strtod(w.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}

// The longest span a script may ask for, in any unit: a day of app time (2,592,000 frames). A
// longer one is a typing slip, and would run for hours.
constexpr double kMaxDurationSeconds = 86400;
constexpr double kMaxDurationFrames = kMaxDurationSeconds * 30;

enum class DurationParse { Ok, Malformed, TooLong };

// A span is given either in seconds or in whole frames, and just the matching field is set:
// "500ms" sets seconds to 0.5, "30f" sets frames to 30 and leaves seconds alone, and "1.5f" is
// malformed. On failure the duration is left as it was.
DurationParse ParseDuration(const std::string& w, Duration& d) {
  double v;
  auto seconds = [&](double s) {
    if (s > kMaxDurationSeconds) return DurationParse::TooLong;
    d.seconds = s;
    return DurationParse::Ok;
  };
  // Tried before the plain "s" ending, which "500ms" has as well.
  if (w.size() > 2 && w.ends_with("ms") && ParseNumber(w.substr(0, w.size() - 2), v) && v >= 0) return seconds(v / 1000.0);
  if (w.size() > 1 && w.back() == 's' && ParseNumber(w.substr(0, w.size() - 1), v) && v >= 0) return seconds(v);
  if (w.size() > 1 && w.back() == 'f' && ParseNumber(w.substr(0, w.size() - 1), v) && v >= 0 && v == std::floor(v)) {
    // Checked before the cast, so that the value fits an int.
    if (v > kMaxDurationFrames) return DurationParse::TooLong;
    d.frames = static_cast<int>(v);
    return DurationParse::Ok;
  }
  return DurationParse::Malformed;
}

// Reads the words of one command from left to right and fills the Command it was given, which must
// outlive the parser. The helpers return false with the error set, so a chain of them joined by &&
// stops at the first failure and keeps its message. After a failure the command may be half
// filled, and Parse drops it.
class LineParser {
 public:
  LineParser(std::vector<std::string> words, Command& cmd) : w_(std::move(words)), cmd_(cmd) {}

  bool Parse(std::string& error);

 private:
  bool More() const { return pos_ < w_.size(); }
  bool Word(std::string& out, const char* what, std::string& error) {
    if (!More()) {
      error = fmt::format("expected {} at the end of the line", what);
      return false;
    }
    out = w_[pos_++];
    return true;
  }
  // Moves on only when the word matches; otherwise the same word can still be tried as something
  // else. Quoted words carry their mark and so match no keyword.
  bool Keyword(const char* k) {
    if (More() && w_[pos_] == k) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Number(double& out, const char* what, std::string& error) {
    std::string w;
    if (!Word(w, what, error)) return false;
    if (!ParseNumber(w, out)) {
      error = fmt::format("expected {} (a number), found \"{}\"", what, Unquote(w));
      return false;
    }
    return true;
  }
  bool Dur(Duration& d, std::string& error) {
    std::string w;
    if (!Word(w, "a duration (e.g. 1.5s, 500ms or 30f)", error)) return false;
    switch (ParseDuration(w, d)) {
      case DurationParse::Ok:
        return true;
      case DurationParse::TooLong:
        error = fmt::format("the duration \"{}\" is too long (at most {:.0f}s, or {:.0f}f)", Unquote(w),
                            kMaxDurationSeconds, kMaxDurationFrames);
        return false;
      case DurationParse::Malformed:
        break;
    }
    error = fmt::format("expected a duration (e.g. 1.5s, 500ms or 30f), found \"{}\"", Unquote(w));
    return false;
  }
  bool Vec3(glm::vec3& v, std::string& error) {
    double x, y, z;
    if (!Number(x, "x", error) || !Number(y, "y", error) || !Number(z, "z", error)) return false;
    v = {x, y, z};
    return true;
  }
  bool Point(std::string& error) {
    double x, y;
    if (!Number(x, "x in pixels", error) || !Number(y, "y in pixels", error)) return false;
    cmd_.point = {x, y};
    return true;
  }
  bool Text(std::string& out, const char* what, std::string& error) {
    std::string w;
    if (!Word(w, what, error)) return false;
    out = Unquote(w);
    return true;
  }
  bool ParseCondition(std::string& error);
  // Closes a command: words left over are an error, so "back 3" is refused instead of having its 3
  // ignored.
  bool End(std::string& error) {
    if (More()) {
      error = fmt::format("unexpected \"{}\"", Unquote(w_[pos_]));
      return false;
    }
    return true;
  }

  std::vector<std::string> w_;
  size_t pos_ = 0;
  Command& cmd_;
};

// What follows a condition's word.
enum class ConditionArgument {
  None,
  Text,
  OptionalText,  // absent: the condition's `withoutText` kind (`popup`: any popup)
  StoreValue,    // a key, and "= VALUE" or a value after it or not
  Range,         // an object path, the lowest and the highest value
};

// One row of the condition grammar. The last field defaults to the row's own kind, so "url"
// without text stays Url, while "popup" names AnyPopup for that case.
struct ConditionWord {
  const char* word;
  ConditionKind kind;
  ConditionArgument argument;
  const char* what;  // the argument, for messages (of a range: the quantity)
  ConditionKind withoutText = kind;
};

// A new condition needs a row here, and its word in the list that ParseCondition prints when the
// condition is absent.
constexpr ConditionWord kConditionWords[] = {
    {"scene", ConditionKind::Scene, ConditionArgument::Text, "a scene name"},
    {"state", ConditionKind::State, ConditionArgument::Text, "a state name"},
    {"hint", ConditionKind::Hint, ConditionArgument::Text, "a hint name or text"},
    {"popup", ConditionKind::Popup, ConditionArgument::OptionalText, "a popup title", ConditionKind::AnyPopup},
    {"sound", ConditionKind::Sound, ConditionArgument::Text, "a clip path (e.g. SE/ok)"},
    {"timeline", ConditionKind::Timeline, ConditionArgument::Text, "a timeline name"},
    {"log", ConditionKind::Log, ConditionArgument::Text, "the text of a log line"},
    {"store", ConditionKind::Store, ConditionArgument::StoreValue, "a store key"},
    {"active", ConditionKind::Active, ConditionArgument::Text, "an object path"},
    {"scale", ConditionKind::Scale, ConditionArgument::Range, "scale"},
    {"height", ConditionKind::Height, ConditionArgument::Range, "height"},
    {"ar", ConditionKind::Ar, ConditionArgument::Text, "the text of an AR session event"},
    {"quit", ConditionKind::Quit, ConditionArgument::None, ""},
    {"photo", ConditionKind::Photo, ConditionArgument::None, ""},
    {"url", ConditionKind::Url, ConditionArgument::OptionalText, "the start of the URL"},
};

// Shared by "wait until" and "expect". An optional "no" comes first, then the word is looked up in
// the table, and its row decides which arguments follow: no popup "Shop" gives a negated Popup
// with the text Shop. Words after the condition are left for the caller, which reads a timeout or
// refuses them.
bool LineParser::ParseCondition(std::string& error) {
  Condition& c = cmd_.condition;
  if (Keyword("no")) c.negated = true;
  std::string kind;
  if (!Word(kind, "a condition (scene, state, hint, popup, sound, timeline, log, store, active, scale, height, ar, quit, photo, url)", error))
    return false;
  const ConditionWord* word = nullptr;
  for (const ConditionWord& w : kConditionWords)
    if (kind == w.word) word = &w;
  if (!word) {
    error = fmt::format("unknown condition \"{}\"", Unquote(kind));
    return false;
  }
  c.kind = word->kind;
  switch (word->argument) {
    case ConditionArgument::None:
      return true;
    case ConditionArgument::Text:
      return Text(c.text, word->what, error);
    case ConditionArgument::OptionalText:
      // In "wait until popup timeout 5s" the bare word belongs to the wait and is not a title. A
      // popup really titled timeout can still be named in quotes, since the mark makes the words
      // differ.
      if (More() && w_[pos_] != "timeout") return Text(c.text, word->what, error);
      c.kind = word->withoutText;
      return true;
    case ConditionArgument::StoreValue:
      if (!Text(c.text, word->what, error)) return false;
      if (More()) {
        // The sign is optional but must be a word of its own: "store coins = 5" and "store coins
        // 5" mean the same. When the line ends after the key, no number is set and the condition
        // carries the key alone.
        Keyword("=");
        double v;
        if (!Number(v, "the stored value", error)) return false;
        c.number = v;
      }
      return true;
    case ConditionArgument::Range: {
      double low, high;
      // The formatted names are temporaries that live until this whole test is done, long enough
      // for Number to use them in its message.
      if (!Text(c.text, "an object path", error) || !Number(low, fmt::format("the lowest {}", word->what).c_str(), error) ||
          !Number(high, fmt::format("the highest {}", word->what).c_str(), error))
        return false;
      c.number = low;
      c.upper = high;
      return true;
    }
  }
  return false;
}

// The first word picks the branch, which sets the kind, reads the arguments in their fixed order
// and finishes with End. There must be at least one word, as it is read unchecked; Parse skips
// blank lines and refuses empty parts before coming here.
bool LineParser::Parse(std::string& error) {
  std::string verb = w_[pos_++];
  Command& c = cmd_;
  if (verb == "wait") {
    if (Keyword("until")) {
      c.kind = CommandKind::WaitUntil;
      // The timeout when none is written. One given in frames sets only the frames and leaves
      // these 30 seconds in place, so whoever reads the duration must look at frames first, as
      // FormatCommand does.
      c.duration.seconds = 30;
      if (!ParseCondition(error)) return false;
      if (Keyword("timeout") && !Dur(c.duration, error)) return false;
      return End(error);
    }
    c.kind = CommandKind::Wait;
    return Dur(c.duration, error) && End(error);
  }
  if (verb == "expect") {
    c.kind = CommandKind::Expect;
    return ParseCondition(error) && End(error);
  }
  if (verb == "tap") {
    // The bare keywords are tried first, then a quoted UI path, and what remains must be two
    // numbers. The order lets each form be told by its first word.
    if (Keyword("center")) {
      c.kind = CommandKind::TapCenter;
      return End(error);
    }
    if (Keyword("object")) {
      c.kind = CommandKind::TapSceneObject;
      return Text(c.text, "a scene object's path", error) && End(error);
    }
    if (More() && IsQuoted(w_[pos_])) {
      c.kind = CommandKind::TapObject;
      c.text = Unquote(w_[pos_++]);
      return End(error);
    }
    c.kind = CommandKind::TapPoint;
    return Point(error) && End(error);
  }
  if (verb == "down" || verb == "move") {
    c.kind = verb == "down" ? CommandKind::Down : CommandKind::Move;
    double f;
    if (!Number(f, "a finger id", error)) return false;
    c.finger = static_cast<int>(f);
    // "down F \"Canvas/Button\"": on that UI object's centre, wherever the screen puts it.
    if (c.kind == CommandKind::Down && More() && IsQuoted(w_[pos_])) {
      // Only "down" takes a path; after "move" a quoted word reaches Point and is refused as not
      // being a number.
      c.text = Unquote(w_[pos_++]);
      return End(error);
    }
    return Point(error) && End(error);
  }
  if (verb == "up") {
    c.kind = CommandKind::Up;
    double f;
    if (!Number(f, "a finger id", error)) return false;
    c.finger = static_cast<int>(f);
    return End(error);
  }
  if (verb == "hold") {
    c.kind = CommandKind::Hold;
    return Point(error) && Dur(c.duration, error) && End(error);
  }
  if (verb == "pinch") {
    c.kind = CommandKind::Pinch;
    double from, to;
    if (!Point(error) || !Number(from, "the start distance in pixels", error) ||
        !Number(to, "the end distance in pixels", error) || !Dur(c.duration, error))
      return false;
    c.from = static_cast<float>(from);
    c.to = static_cast<float>(to);
    return End(error);
  }
  if (verb == "back") {
    c.kind = CommandKind::Back;
    return End(error);
  }
  if (verb == "pause" || verb == "resume") {
    c.kind = verb == "pause" ? CommandKind::Pause : CommandKind::Resume;
    return End(error);
  }
  if (verb == "camera" || verb == "walk") {
    c.kind = verb == "camera" ? CommandKind::Camera : CommandKind::Walk;
    if (!Vec3(c.position, error)) return false;
    // The duration stands between the position and the look target, as in "walk 0 1 2 3s look 0 0
    // 5". "camera" has no duration, since it takes effect without a frame.
    if (c.kind == CommandKind::Walk && !Dur(c.duration, error)) return false;
    if (Keyword("look")) {
      glm::vec3 t;
      if (!Vec3(t, error)) return false;
      c.look = t;
    }
    return End(error);
  }
  if (verb == "tracking") {
    if (Keyword("lost")) c.kind = CommandKind::TrackingLost;
    else if (Keyword("regained")) c.kind = CommandKind::TrackingRegained;
    else {
      error = "expected \"tracking lost\" or \"tracking regained\"";
      return false;
    }
    return End(error);
  }
  if (verb == "picture") {
    if (Keyword("stopped")) c.kind = CommandKind::PictureStopped;
    else if (Keyword("tracked")) c.kind = CommandKind::PictureTracked;
    else {
      error = "expected \"picture stopped <index>\" or \"picture tracked <index>\"";
      return false;
    }
    double i;
    if (!Number(i, "a picture's database index", error)) return false;
    c.index = static_cast<int>(i);
    return End(error);
  }
  if (verb == "frame") {
    c.kind = CommandKind::Frame;
    if (More()) c.text = Unquote(w_[pos_++]);
    return End(error);
  }
  error = fmt::format("unknown command \"{}\"", Unquote(verb));
  return false;
}

// The script files being read while one is loaded, outermost first: an include reads relative to
// the last, and refuses one of them again (a cycle).
struct Includes {
  // Not empty while a file is loaded: LoadScript puts the outermost script in first, so back() can
  // be used without a check.
  std::vector<std::filesystem::path> chain;
};
constexpr size_t kMaxIncludeDepth = 8;

// Folders are asked for first because on some systems a folder opens like a file and fails only
// when read. A missing path is not a folder and gets its message from the failed open. Binary mode
// keeps the bytes as they are; Tokenize skips a carriage return as white space.
bool ReadScriptFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a folder, not a script";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// Declared ahead because Include and Parse call each other. A null chain means the text did not
// come from a file, so there is no folder to include from.
Script Parse(const std::string& text, const std::string& file, std::vector<ScriptError>& errors, Includes* includes);

// `include "PATH"` on line `number` of `file`: the commands of that script, each marked with where
// it is written and numbered as the include line.
void Include(const std::vector<std::string>& words, const std::string& file, int number, Script& script,
             std::vector<ScriptError>& errors, Includes* includes) {
  auto fail = [&](std::string message) { errors.push_back({file, number, std::move(message)}); };
  if (!includes) return fail("\"include\" works only in a script read from a file");
  if (words.size() != 2) return fail("expected include \"PATH\" (relative to this script's folder)");
  // Relative to the innermost file being read: from "scripts/demo", the path "../common/start"
  // becomes "common/start". An absolute path replaces the folder altogether.
  const std::filesystem::path path = (includes->chain.back().parent_path() / Unquote(words[1])).lexically_normal();
  // The chain counts the outermost script too. With 8 files in it one more include is accepted,
  // which makes the outermost script and 8 nested ones; with 9 it is refused.
  if (includes->chain.size() > kMaxIncludeDepth)
    return fail(fmt::format("cannot include \"{}\": includes nest more than {} deep", path.string(), kMaxIncludeDepth));
  for (const std::filesystem::path& reading : includes->chain) {
    std::error_code ec;
    // Compares the files on disk and not their spelling, so another path to the same file is
    // caught. If the file does not exist this answers false and the read below reports it. Only
    // files still being read count, so a script may be included twice in a row.
    if (std::filesystem::equivalent(reading, path, ec))
      return fail(fmt::format("cannot include \"{}\": it is being read already (a cycle)", path.string()));
  }
  std::string content, why;
  if (!ReadScriptFile(path, content, why)) return fail(fmt::format("cannot include \"{}\": {}", path.string(), why));
  // On the chain just while its text is parsed, so that its own includes start from its folder and
  // the next include of the outer script starts from the outer one again.
  includes->chain.push_back(path);
  Script included = Parse(content, path.string(), errors, includes);
  includes->chain.pop_back();
  for (Command& c : included.commands) {
    if (c.writtenAt.empty()) c.writtenAt = fmt::format("{}:{}", path.string(), c.line);
    c.line = number;
    script.commands.push_back(std::move(c));
  }
}

// Returns the commands that could be read even when other lines failed, so the caller must look at
// the errors before running the script.
Script Parse(const std::string& text, const std::string& file, std::vector<ScriptError>& errors, Includes* includes) {
  Script script;
  script.file = file;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<std::string> words;
    std::string error;
    if (!Tokenize(line, words, error)) {
      errors.push_back({file, number, error});
      continue;
    }
    if (words.empty()) continue;
    if (words[0] == "include") {
      Include(words, file, number, script, errors, includes);
      continue;
    }
    if (words[0] == "options") {
      // The outermost script alone makes a chain of 1, so more than that means an included one.
      if (includes && includes->chain.size() > 1) {
        errors.push_back({file, number, "an included script cannot have an \"options\" line"});
        continue;
      }
      // Just commands are counted, so several "options" lines may follow each other and their
      // words add up. An include that brought in commands counts as well.
      if (!script.commands.empty()) {
        errors.push_back({file, number, "\"options\" must come before the first command"});
        continue;
      }
      for (size_t i = 1; i < words.size(); ++i) script.options.push_back(Unquote(words[i]));
      continue;
    }
    // Commands joined by ';' make one group; a single command stands alone.
    std::vector<std::vector<std::string>> parts(1);
    // "down 1 5 5; up 1" gives two parts. A ';' at either end of the line leaves an empty part,
    // which is refused below.
    for (auto& w : words) {
      if (w == ";") parts.emplace_back();
      else parts.back().push_back(w);
    }
    Command cmd;
    cmd.line = number;
    cmd.source = line;
    if (parts.size() == 1) {
      if (!LineParser(words, cmd).Parse(error)) errors.push_back({file, number, error});
      else script.commands.push_back(std::move(cmd));
      continue;
    }
    cmd.kind = CommandKind::Group;
    // A part that fails leaves the loop early, so the group ends up shorter than the parts; that
    // is how the failure is noticed afterwards. Each way out must therefore set the error first.
    for (auto& part : parts) {
      if (part.empty()) {
        error = "an empty command between ';'";
        break;
      }
      Command sub;
      sub.line = number;
      sub.source = line;
      // Tested before the parser runs, as LineParser does not know "include" and would call it an
      // unknown command.
      if (part[0] == "include" || !LineParser(part, sub).Parse(error)) {
        if (part[0] == "include") error = "\"include\" cannot be joined with ';'";
        break;
      }
      if (!GivenInOneFrame(sub.kind)) {
        error = fmt::format("\"{}\" cannot be joined with ';' (it takes frames of its own)", Unquote(part[0]));
        break;
      }
      cmd.group.push_back(std::move(sub));
    }
    if (cmd.group.size() != parts.size()) errors.push_back({file, number, error});
    else script.commands.push_back(std::move(cmd));
  }
  return script;
}

}  // namespace

// For text that is not read from a file: an "include" line is an error here, while "options"
// works. New errors are added after those already in the list.
Script ParseScript(const std::string& text, const std::string& file, std::vector<ScriptError>& errors) {
  return Parse(text, file, errors, nullptr);
}

namespace {

// Commands that move the phone, change what the room shows or name a frame: the app runs no frame
// for them.
bool TakesNoFrame(CommandKind kind) {
  // A kind missing here counts as taking a frame, and cannot be joined with ';' unless
  // GivenInOneFrame lists it. Add a new kind with both effects in mind.
  switch (kind) {
    case CommandKind::Camera:
    case CommandKind::TrackingLost:
    case CommandKind::TrackingRegained:
    case CommandKind::PictureStopped:
    case CommandKind::PictureTracked:
    case CommandKind::Frame:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Decides what may be joined with ';'. Input that the app gets within a single frame is listed
// here, and the commands that need no frame are added from TakesNoFrame.
bool GivenInOneFrame(CommandKind kind) {
  switch (kind) {
    case CommandKind::Down:
    case CommandKind::Move:
    case CommandKind::Up:
    case CommandKind::Back:
    case CommandKind::Pause:
    case CommandKind::Resume:
      return true;
    default:
      return TakesNoFrame(kind);
  }
}

// Not the opposite of GivenInOneFrame: Down and Back may be joined and still advance a frame. A
// Group counts as advancing whatever it holds.
bool AdvancesAFrame(CommandKind kind) { return kind != CommandKind::Expect && !TakesNoFrame(kind); }

namespace {

// Undoes what Tokenize does to quoted text: a quote or backslash inside gets a backslash before
// it, so a"b is written as "a\"b" and read back as one word.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// The order of the parts must stay the one LineParser reads, or a recorded script would no longer
// parse.
std::string FormatCommand(const Command& c) {
  // Floats print in their shortest form that reads back as the same float.
  auto point = [&] { return fmt::format("{} {}", c.point.x, c.point.y); };
  auto vec = [](const glm::vec3& v) { return fmt::format("{} {} {}", v.x, v.y, v.z); };
  auto duration = [&] {
    // Frames of 0 or more mean the span was given in frames; a negative count means the seconds
    // hold it. A wait written as 500ms comes out as 0.5s.
    return c.duration.frames >= 0 ? fmt::format("{}f", c.duration.frames) : fmt::format("{}s", c.duration.seconds);
  };
  switch (c.kind) {
    case CommandKind::Down:
      // An object's path goes before the point, so that the press follows the object wherever the
      // screen puts it.
      if (!c.text.empty()) return fmt::format("down {} {}", c.finger, Quoted(c.text));
      return fmt::format("down {} {}", c.finger, point());
    case CommandKind::Move:
      return fmt::format("move {} {}", c.finger, point());
    case CommandKind::Up:
      return fmt::format("up {}", c.finger);
    case CommandKind::Back:
      return "back";
    case CommandKind::Pause:
      return "pause";
    case CommandKind::Resume:
      return "resume";
    case CommandKind::Camera:
      return c.look ? fmt::format("camera {} look {}", vec(c.position), vec(*c.look))
                    : fmt::format("camera {}", vec(c.position));
    case CommandKind::TrackingLost:
      return "tracking lost";
    case CommandKind::TrackingRegained:
      return "tracking regained";
    case CommandKind::PictureStopped:
      return fmt::format("picture stopped {}", c.index);
    case CommandKind::PictureTracked:
      return fmt::format("picture tracked {}", c.index);
    case CommandKind::Frame:
      return c.text.empty() ? "frame" : "frame " + Quoted(c.text);
    case CommandKind::Wait:
      return "wait " + duration();
    case CommandKind::TapPoint:
      return "tap " + point();
    case CommandKind::TapCenter:
      return "tap center";
    case CommandKind::TapObject:
      return "tap " + Quoted(c.text);
    case CommandKind::TapSceneObject:
      return "tap object " + Quoted(c.text);
    case CommandKind::Hold:
      return fmt::format("hold {} {}", point(), duration());
    case CommandKind::Pinch:
      return fmt::format("pinch {} {} {} {}", point(), c.from, c.to, duration());
    case CommandKind::Walk:
      return c.look ? fmt::format("walk {} {} look {}", vec(c.position), duration(), vec(*c.look))
                    : fmt::format("walk {} {}", vec(c.position), duration());
    case CommandKind::Group: {
      std::string out;
      // Goes one level deep, as Parse accepts no group inside a group.
      for (const Command& sub : c.group) out += (out.empty() ? "" : "; ") + FormatCommand(sub);
      return out;
    }
    default:
      // "wait until" and "expect" end up here and give back the whole line they were read from.
      return c.source;  // the rest are written by hand, not recorded
  }
}

bool LoadScript(const std::string& path, Script& script, std::vector<ScriptError>& errors) {
  std::string text, error;
  if (!ReadScriptFile(path, text, error)) {
    errors.push_back({path, 0, error});
    return false;
  }
  // The list may already hold errors from earlier calls, so success means that none were added,
  // not that it is empty.
  const size_t before = errors.size();
  // Starting the chain with the script itself gives its includes their folder and lets a script
  // that includes itself be refused.
  Includes includes{{path}};
  script = Parse(text, path, errors, &includes);
  return errors.size() == before;
}

}  // namespace sim
