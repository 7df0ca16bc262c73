/*
 * Converts a replay between its in-memory form and a line-based text form, and moves that text to
 * and from disk. Write merges inputs, journal entries and checksums into one stream ordered by
 * frame; Parser reads the stream line by line, checks it and fills a ReplayFile, stopping at the
 * first error with the file name and line number. The two sides are a matched pair: the words and
 * word counts that Write and InputText produce are the ones Parser demands, so a format change has
 * to be made in both. Load and Save wrap Parse and Write with file access.
 */
#include "game/replay/ReplayFile.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/SplitWords.h"

namespace CpiTemplate::Game::Scripts {
namespace {

using engine::InputEvent;
using engine::InputEventKind;
using engine::TouchPhase;

// The order must match the values of TouchPhase: InputText uses the phase as an index here, and
// InputLine casts the found index back to a phase.
constexpr std::array<std::string_view, 5> kPhases{"began", "moved", "stationary", "ended", "canceled"};

// Without a precision argument, to_chars writes the shortest text that reads back as the same
// float, independent of locale. Replayed positions are therefore bit for bit the recorded ones,
// which rounding to fixed decimals would not give.
std::string Number(float v) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), ec == std::errc() ? end : buffer.data());
}

// Writes the line that InputLine reads back. Including "in" and the frame, mouse and touch lines
// have seven words, move and key lines five; a key carries no position.
std::string InputText(const ReplayInput& in) {
  const InputEvent& e = in.Event;
  const std::string at = Number(e.position.x) + " " + Number(e.position.y);
  switch (e.kind) {
    case InputEventKind::MouseButton:
      return fmt::format("in {} mouse {} {} {}", in.Frame, e.code, e.down ? "down" : "up", at);
    case InputEventKind::MouseMove:
      return fmt::format("in {} move {}", in.Frame, at);
    case InputEventKind::Touch:
      return fmt::format("in {} touch {} {} {}", in.Frame, e.code, kPhases[static_cast<std::size_t>(e.phase)], at);
    case InputEventKind::Key:
      return fmt::format("in {} key {} {}", in.Frame, e.code, e.down ? "down" : "up");
  }
  return {};
}

// Succeeds only if the number takes up the whole word, so "12x", an empty word or an overflowing
// value fails. The output may already hold 12 after "12x", so it must not be used when this
// returns false.
template <class T>
bool ParseValue(std::string_view text, T& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Reads the file line by line and keeps what the error messages need.
class Parser {
 public:
  // Serves one Run only: the line count, last frame and flags aren't reset, and a successful Run
  // moves the result out.
  Parser(const std::string& name, const std::string& expectedVersion) : _name(name), _expected(expectedVersion) {}

  engine::Result<ReplayFile> Run(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find('\n', pos);
      const bool lastLine = end == std::string_view::npos;
      if (lastLine) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // On a last line without a newline this goes one past the text and ends the loop. A newline
      // at the very end doesn't produce an extra empty line.
      pos = end + 1;
      ++_line;
      // Blank lines after the end line are accepted, but a comment there is an error.
      if (_ended && !engine::SplitWords(line).empty()) return Fail("nothing may follow the end line");
      if (auto r = Line(line); !r) return engine::Error{r.ErrorMessage()};
    }
    if (_line == 0) return engine::Error{_name + ": empty file, not a replay"};
    // The end line doubles as proof of completeness: a file cut off between two valid lines would
    // otherwise look like a shorter replay.
    if (!_ended) {
      return engine::Error{fmt::format("{}:{}: truncated: the file stops before its end line", _name, _line)};
    }
    return std::move(_file);
  }

 private:
  engine::Error Fail(const std::string& what) const { return engine::Error{fmt::format("{}:{}: {}", _name, _line, what)}; }

  // Shared by input, event, checksum and end lines, which keeps them in one common order. Equal
  // frames are fine, since several entries can belong to one frame: after frame 40, another 40
  // passes and 39 fails.
  engine::Result<void> Frame(std::string_view word, std::int64_t& frame) {
    if (!ParseValue(word, frame) || frame < 0) return Fail(fmt::format("'{}' is not a frame number", word));
    if (frame < _lastFrame) {
      return Fail(fmt::format("frame {} goes backwards (the line before was at frame {})", frame, _lastFrame));
    }
    _lastFrame = frame;
    return {};
  }

  engine::Result<void> Position(std::string_view x, std::string_view y, InputEvent& e) {
    if (!ParseValue(x, e.position.x) || !ParseValue(y, e.position.y)) {
      return Fail(fmt::format("'{} {}' is not a screen position", x, y));
    }
    return {};
  }

  // Handles one line by its first word. The header is checked before blanks and comments are
  // skipped, so it must be the very first line; later ones may be mixed with blank lines and lines
  // starting with '#'.
  engine::Result<void> Line(std::string_view line) {
    const auto w = engine::SplitWords(line);
    if (_line == 1) {
      int format = 0;
      if (w.size() != 2 || w[0] != ReplayFile::kMagic) return Fail("not a replay file (it must begin with 'quendra-replay')");
      if (!ParseValue(w[1], format) || format != ReplayFile::kFormat) {
        return Fail(fmt::format("replay format '{}' is not the format {} this game reads", w[1], ReplayFile::kFormat));
      }
      return {};
    }
    if (w.empty() || w[0].starts_with('#')) return {};
    const std::string_view kind = w[0];
    if (kind == "version") {
      if (w.size() != 2) return Fail("the version line needs one version");
      _file.GameVersion = std::string(w[1]);
      // Compared as soon as it is read, so a replay from another version is reported as such and
      // not as some odd entry further down. An empty expected version accepts any.
      if (!_expected.empty() && _file.GameVersion != _expected) {
        return Fail(fmt::format("recorded by Quendra {}, but this is Quendra {}: a replay plays only on the version "
                                "that recorded it; record it again",
                                _file.GameVersion, _expected));
      }
      _hasVersion = true;
      return {};
    }
    if (!_hasVersion) return Fail("the version line must come second");
    if (kind == "seed") {
      if (w.size() != 2 || !ParseValue(w[1], _file.Seed)) return Fail("the seed line needs one whole number");
      return {};
    }
    if (kind == "level") {
      if (w.size() != 2) return Fail("the level line needs one level name");
      _file.Level = std::string(w[1]);
      return {};
    }
    if (kind == "stat") {
      if (w.size() != 3) return Fail("a stat line needs a key and a value");
      // Stats are kept in file order, repeated keys included. Key and value are one word each.
      _file.Stats.emplace_back(std::string(w[1]), std::string(w[2]));
      return {};
    }
    if (kind == "in") return InputLine(w);
    if (kind == "ev") {
      if (w.size() < 3) return Fail("an event line needs a frame and an event");
      ReplayEntry entry;
      if (auto r = Frame(w[1], entry.Frame); !r) return r;
      // The words are views into line, so subtracting the pointers gives the offset of the third
      // word. Taking the rest of the line from there keeps the spacing inside the event text,
      // which joining the words would lose.
      const std::size_t textStart = static_cast<std::size_t>(w[2].data() - line.data());
      entry.Text = std::string(line.substr(textStart));
      _file.Journal.push_back(std::move(entry));
      return {};
    }
    if (kind == "sum") return SumLine(w);
    if (kind == "end") return EndLine(w);
    return Fail(fmt::format("unknown entry '{}'", kind));
  }

  // Picks the form by event name and exact word count together, so a known name with a missing or
  // extra word ends in the last branch. The input is stored only after every check has passed.
  engine::Result<void> InputLine(const std::vector<std::string_view>& w) {
    ReplayInput in;
    if (w.size() < 3) return Fail("an input line needs a frame and an event");
    if (auto r = Frame(w[1], in.Frame); !r) return r;
    InputEvent& e = in.Event;
    const std::string_view what = w[2];
    auto pressed = [&](std::string_view word) -> engine::Result<void> {
      if (word != "down" && word != "up") return Fail(fmt::format("'{}' is neither down nor up", word));
      e.down = word == "down";
      return {};
    };
    engine::Result<void> r;
    if (what == "mouse" && w.size() == 7) {
      e.kind = InputEventKind::MouseButton;
      if (!ParseValue(w[3], e.code) || e.code < 0 || e.code >= engine::Input::kMouseButtonCount) {
        return Fail(fmt::format("'{}' is not a mouse button (0 to 4)", w[3]));
      }
      // The position is read only if the button word was valid; otherwise r keeps that first error
      // for the return below.
      if (r = pressed(w[4]); r) r = Position(w[5], w[6], e);
    } else if (what == "move" && w.size() == 5) {
      e.kind = InputEventKind::MouseMove;
      r = Position(w[3], w[4], e);
    } else if (what == "touch" && w.size() == 7) {
      e.kind = InputEventKind::Touch;
      if (!ParseValue(w[3], e.code)) return Fail(fmt::format("'{}' is not a finger id", w[3]));
      // An unknown word runs the search to the end and leaves phase at 5, the size of the table,
      // which is rejected before the cast.
      std::size_t phase = 0;
      while (phase < kPhases.size() && kPhases[phase] != w[4]) ++phase;
      if (phase == kPhases.size()) return Fail(fmt::format("'{}' is not a touch phase", w[4]));
      e.phase = static_cast<TouchPhase>(phase);
      r = Position(w[5], w[6], e);
    } else if (what == "key" && w.size() == 5) {
      e.kind = InputEventKind::Key;
      if (!ParseValue(w[3], e.code) || e.code <= 0 || e.code >= engine::kKeyCodeCount) {
        return Fail(fmt::format("'{}' is not a key code", w[3]));
      }
      r = pressed(w[4]);
    } else {
      return Fail(fmt::format("'{}' is not an input event of this form", what));
    }
    if (!r) return r;
    _file.Inputs.push_back(in);
    return {};
  }

  // Checksums form one unbroken run with a value per frame, so only the first frame is stored. If
  // the run starts at 10 and a line brings eight values, the next line must say 18. Only a line's
  // first frame goes through the order check, not the frames its later values stand for.
  engine::Result<void> SumLine(const std::vector<std::string_view>& w) {
    std::int64_t frame = 0;
    if (w.size() < 3) return Fail("a checksum line needs a frame and at least one checksum");
    if (auto r = Frame(w[1], frame); !r) return r;
    if (_file.Checksums.empty()) {
      _file.ChecksumStart = frame;
    } else if (const std::int64_t next = _file.ChecksumStart + static_cast<std::int64_t>(_file.Checksums.size());
               frame != next) {
      return Fail(fmt::format("the checksums go on at frame {}, but the line before ended before frame {}", frame, next));
    }
    for (std::size_t i = 2; i < w.size(); ++i) {
      std::uint32_t sum = 0;
      // Base 16 without a prefix, which is why ParseValue, reading decimal, isn't used.
      const auto [ptr, ec] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), sum, 16);
      if (ec != std::errc() || ptr != w[i].data() + w[i].size()) return Fail(fmt::format("'{}' is not a checksum", w[i]));
      _file.Checksums.push_back(sum);
    }
    return {};
  }

  engine::Result<void> EndLine(const std::vector<std::string_view>& w) {
    ReplayEndState& end = _file.End;
    const auto malformed = [&] { return Fail("the end line must read 'end FRAME multiplier M coins C earned E logs L'"); };
    if (w.size() != 10 || w[2] != "multiplier" || w[4] != "coins" || w[6] != "earned" || w[8] != "logs") return malformed();
    if (auto r = Frame(w[1], end.Frame); !r) return r;
    if (!ParseValue(w[3], end.Multiplier) || !ParseValue(w[5], end.Coins) || !ParseValue(w[7], end.Earned) ||
        !ParseValue(w[9], end.Logs)) {
      return malformed();
    }
    // Set only once all the numbers have been read. From here on Run refuses further content.
    _ended = true;
    return {};
  }

  std::string _name;
  std::string _expected;
  ReplayFile _file;
  std::size_t _line = 0;
  std::int64_t _lastFrame = 0;
  bool _hasVersion = false;
  bool _ended = false;
};

}  // namespace

// Merges three lists that must each be in frame order already; nothing is sorted here, and Parser
// rejects frames that go backwards.
std::string ReplayFile::Write() const {
  std::string out = fmt::format("{} {}\nversion {}\nseed {}\nlevel {}\n", kMagic, kFormat, GameVersion, Seed, Level);
  for (const auto& [key, value] : Stats) out += fmt::format("stat {} {}\n", key, value);
  // Inputs, journal entries and checksum lines interleave by frame; within a frame the inputs come first,
  // as the game took them, then the events, then the checksums taken at the frame's end.
  constexpr std::size_t kSumsPerLine = 8;
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t k = 0;
  // The checksums carry no frame of their own: entry k belongs to ChecksumStart + k.
  const auto sumFrame = [&] { return ChecksumStart + static_cast<std::int64_t>(k); };
  while (i < Inputs.size() || j < Journal.size() || k < Checksums.size()) {
    // The <= comparisons settle ties: with an input, an event and a checksum all at frame 5, the
    // input is written first and the checksum last.
    const bool inputNext = i < Inputs.size() && (j == Journal.size() || Inputs[i].Frame <= Journal[j].Frame) &&
                           (k == Checksums.size() || Inputs[i].Frame <= sumFrame());
    const bool eventNext = !inputNext && j < Journal.size() && (k == Checksums.size() || Journal[j].Frame <= sumFrame());
    if (inputNext) {
      out += InputText(Inputs[i++]) + "\n";
    } else if (eventNext) {
      out += fmt::format("ev {} {}\n", Journal[j].Frame, Journal[j].Text);
      ++j;
    } else {
      out += fmt::format("sum {}", sumFrame());
      // A run isn't cut short for entries that fall inside it. If a line holds frames 0 to 7, an
      // input at frame 3 follows it, and Parser accepts that because the line counted as frame 0.
      for (std::size_t n = 0; n < kSumsPerLine && k < Checksums.size(); ++n) out += fmt::format(" {:08x}", Checksums[k++]);
      out += "\n";
    }
  }
  out += fmt::format("end {} multiplier {} coins {} earned {} logs {}\n", End.Frame, End.Multiplier, End.Coins,
                     End.Earned, End.Logs);
  return out;
}

engine::Result<ReplayFile> ReplayFile::Parse(std::string_view text, const std::string& name,
                                             const std::string& expectedVersion) {
  return Parser(name, expectedVersion).Run(text);
}

engine::Result<ReplayFile> ReplayFile::Load(const std::string& path, const std::string& expectedVersion) {
  // Binary mode hands over the bytes unchanged, and Run strips the '\r' of files with Windows line
  // ends. The path also serves as the name in parse errors.
  std::ifstream in(path, std::ios::binary);
  if (!in) return engine::Error{"Replay file '" + path + "' cannot be opened"};
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, expectedVersion);
}

engine::Result<void> ReplayFile::Save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return engine::Error{"Replay file '" + path + "' cannot be written"};
  out << Write();
  // The stream buffers, so a full disk may only show up when the data is pushed out. Flushing
  // before the test lets that failure reach the caller.
  out.flush();
  if (!out) return engine::Error{"Replay file '" + path + "' could not be written completely"};
  return {};
}

}  // namespace CpiTemplate::Game::Scripts
