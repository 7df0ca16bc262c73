// The commands end to end on files: arguments, the rewritten file, and that a failure leaves it untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Authoring.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;

// A compact template, so any rewrite shows in the bytes.
constexpr const char* Compact =
    R"({"format":1,"paths":[{"kind":"path","points":[[0,0,0],[0,5,10],[0,0,20],[0,5,30]]}],)"
    R"("jumpPoints":[{"path":0,"distance":3}],"gates":[{"path":0,"distance":9,"blocks":[{"kind":"adder","value":3}]}],)"
    R"("stack":{"path":0,"logs":60},"finish":{"position":[0,0,40]}})";

std::string Join(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += a + " ";
  return line;
}

// Gives every test its own directory holding one fresh template, and captures what a command
// prints. Tests may add more files to the directory, as TearDown removes it whole.
class CommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests apart when several processes run at once.
    _dir = fs::temp_directory_path() /
           ("levelgen-authoring-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(_dir);
    _file = (_dir / "Level_T.json").string();
    WriteText(_file, Compact);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next command reads it. Existing content is replaced.
  static void WriteText(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string ReadText(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Clears both streams first, so assertions see only the latest command's output. An empty result
  // means the arguments name no authoring command, which differs from a failure code.
  std::optional<int> Run(const std::vector<std::string>& args) {
    _out.str("");
    _err.str("");
    return RunAuthoringCommand(args, _out, _err);
  }

  // Counts directory entries, which exposes temporary files that a rewrite failed to remove.
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(_dir), fs::directory_iterator()));
  }

  fs::path _dir;
  std::string _file;
  std::ostringstream _out;
  std::ostringstream _err;
};

TEST_F(CommandTest, OtherCommandsAreNotOurs) {
  EXPECT_EQ(Run({}), std::nullopt);
  EXPECT_EQ(Run({"generate"}), std::nullopt);
  EXPECT_EQ(Run({"jump-points", _file}), std::nullopt);
}

TEST_F(CommandTest, SuccessfulCommandsRewriteTheFileIndentedWithANewline) {
  // In args, FILE only holds the place of the real path. The pointer selects the part of the
  // rewritten template to compare, and prints is the exact standard output.
  struct Case {
    std::vector<std::string> args;
    const char* pointer;
    const char* expected;
    const char* prints;
  };
  // With extend 1 50 2, point 1 moves to z 50 and point 2 to y 2, z 100. Point 2 has thus moved by
  // 80 from z 20, and point 3 moves by the same 80, from 30 to 110. With organise, four points
  // become six, z grows by 10 and y alternates between -1 and 4, starting low. The head-removed
  // case keeps all four points and shifts z back by 10.
  const std::vector<Case> cases = {
      {{"create-stack", "FILE", "25", "--mesh"}, "/stack", R"({"path":0,"logs":25})", ""},
      {{"organise", "FILE", "10", "4", "-1", "6"}, "/paths/0/points",
       "[[0.0,-1.0,0.0],[0.0,4.0,10.0],[0.0,-1.0,20.0],[0.0,4.0,30.0],[0.0,-1.0,40.0],[0.0,4.0,50.0]]", "NotEnough\n"},
      {{"set-y", "FILE", "9", "true"}, "/paths/0/points", "[[0,0,0],[0.0,9.0,10],[0,0,20],[0.0,9.0,30]]", ""},
      {{"set-z", "FILE", "2.5"}, "/paths/0/points", "[[0.0,0,0.0],[0.0,5,2.5],[0.0,0,5.0],[0.0,5,7.5]]", ""},
      {{"head-removed", "FILE"}, "/paths/0/points", "[[0.0,0,-10],[0.0,5,0],[0.0,0,10],[0.0,5,20]]", ""},
      {{"extend", "FILE", "1", "50", "2"}, "/paths/0/points", "[[0,0,0],[0.0,5,50.0],[0.0,2.0,100.0],[0.0,5,110]]",
       "Carpma 50\nZpos 50\nActual Index 1\nCarpma 50\nZpos 100\nActual Index 2\nCpIndex 3\n"},
      {{"gate", "FILE", "0", "add", "subtracter", "4"}, "/gates/0/blocks",
       R"([{"kind":"adder","value":3},{"kind":"subtracter","value":4}])", ""},
      {{"gate", "FILE", "0", "remove"}, "/gates/0/blocks", "[]", ""},
      {{"gate", "FILE", "0", "reset"}, "/gates/0/blocks", "[]", ""},
      {{"set-jump-points", "FILE"}, "/jumpPoints/0/path", "null", "placed 1 jump points, 1 missing\n"},
  };
  // Taken by value because the placeholder in args is overwritten below.
  for (Case test : cases) {
    SCOPED_TRACE(Join(test.args));
    // Starts every case from the same template, so the expected values don't depend on earlier
    // cases.
    WriteText(_file, Compact);
    test.args[1] = _file;
    EXPECT_EQ(Run(test.args), 0) << _err.str();
    EXPECT_EQ(_out.str(), test.prints);
    EXPECT_EQ(_err.str(), "");
    const std::string text = ReadText(_file);
    Template level = Template::parse(text);
    // Compact has no line breaks or indentation, so a file that was never rewritten fails here.
    EXPECT_EQ(text, level.dump(2) + "\n");
    const Template::json_pointer pointer(test.pointer);
    // A missing member compares as null, so the set-jump-points case accepts either an absent path
    // or an explicit null.
    EXPECT_EQ(level.contains(pointer) ? level[pointer] : Template(), Template::parse(test.expected));
    EXPECT_EQ(FilesInDir(), 1U);
  }
  // Random and reroll through the command line are repeatable per seed.
  for (const char* op : {"random", "reroll"}) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
      // Restored before each run, otherwise the second run would start from the gate the first one
      // already changed.
      WriteText(_file, Compact);
      // Only random takes another number before the seed; both use seed 17.
      const std::vector<std::string> args = op == std::string("random")
                                                ? std::vector<std::string>{"gate", _file, "0", op, "5", "17"}
                                                : std::vector<std::string>{"gate", _file, "0", op, "17"};
      ASSERT_EQ(Run(args), 0) << _err.str();
      first.push_back(ReadText(_file));
    }
    EXPECT_EQ(first[0], first[1]) << op;
  }
}

TEST_F(CommandTest, MeshPathAppendsTheOrderedVertices) {
  const std::string obj = (_dir / "track.obj").string();
  // Face indices count vertices across the whole file, so Track, sub mesh 1, uses 4 to 6. Its
  // vertices are stored at z 20, 0, 10 and must come out as 0, 10, 20 from the start point at z
  // -1.
  WriteText(obj, "o Ground\nv 9 9 9\nv 9 9 8\nv 8 9 9\nf 1 2 3\no Track\nv 0 0 20\nv 0 0 0\nv 0 0 10\nf 4 5 6\n");
  ASSERT_EQ(Run({"mesh-path", obj, "1", "0", "0", "-1", _file}), 0) << _err.str();
  EXPECT_EQ(_out.str(), "Sub Mesh Count 2\nSub mesh indices 3\n");
  const Template level = Template::parse(ReadText(_file));
  // Guards the access to index 1 below; the original path stays at index 0.
  ASSERT_EQ(level["paths"].size(), 2U);
  EXPECT_EQ(level["paths"][1], Template::parse(R"({"kind":"path","points":[[0,0,0],[0,0,10],[0,0,20]]})"));
}

TEST_F(CommandTest, FailuresSayWhereAndLeaveTheFileByteIdentical) {
  const std::string obj = (_dir / "bad.obj").string();
  // The face on the fifth line asks for vertex 7 while only three exist, hence the ":5:" expected
  // in the message.
  WriteText(obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\no A\nf 1 2 7\n");
  const std::string goodObj = (_dir / "good.obj").string();
  WriteText(goodObj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // Never created here, and the loop checks that no failing command creates it either.
  const std::string missing = (_dir / "missing.json").string();
  const std::string notJson = (_dir / "broken.json").string();
  WriteText(notJson, "{\"paths\": [");
  const std::string noPaths = (_dir / "nopaths.json").string();
  WriteText(noPaths, R"({"format":1,"gates":[]})");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::vector<std::string> says;
  };
  // Code 2 goes with rejected arguments, including an extend INDEX checked against the file's
  // points: 3 is the last of four and still refused. Code 1 goes with what the files can't supply,
  // such as an absent gate, sub mesh or paths member, or unreadable JSON. Near misses matter: 19
  // is just under the minimum of 20, 12x has trailing text, and inf is refused as a number.
  const std::vector<Case> cases = {
      {{"create-stack", _file, "19"}, 2, {_file, "COUNT", "20"}},
      {{"create-stack", _file, "100000"}, 2, {"COUNT"}},
      {{"create-stack", _file, "12x"}, 2, {"COUNT", "12x"}},
      {{"create-stack", _file, "30", "--wat"}, 2, {"--wat"}},
      {{"create-stack", _file}, 2, {"usage: levelgen create-stack FILE COUNT"}},
      {{"organise", _file, "1", "2", "3", "many"}, 2, {"COUNT", "many"}},
      {{"organise", _file, "inf", "2", "3", "4"}, 2, {"Z", "inf"}},
      {{"set-y", _file, "1", "yes"}, 2, {"FROM_UPPER", "yes"}},
      {{"extend", _file, "3", "1", "1"}, 2, {_file, "INDEX", "4 control points"}},
      {{"extend", _file, "-1", "1", "1"}, 2, {"INDEX"}},
      {{"gate", _file, "1", "remove"}, 1, {_file, "/gates/1", "no such gate"}},
      {{"gate", _file, "0", "add", "multiplier", "2"}, 2, {"KIND", "multiplier"}},
      {{"gate", _file, "0", "add", "adder", "0"}, 2, {"VALUE"}},
      {{"gate", _file, "0", "random", "3", "-4"}, 2, {"SEED"}},
      {{"gate", _file, "0", "shuffle"}, 2, {"shuffle"}},
      {{"mesh-path", obj, "0", "0", "0", "0", _file}, 1, {obj + ":5:", "vertex index 7"}},
      {{"mesh-path", goodObj, "1", "0", "0", "0", _file}, 1, {goodObj, "SUBMESH", "the file has 1"}},
      {{"mesh-path", goodObj, "0", "0", "0", "0", _file, "5"}, 1, {goodObj, "path needs two"}},
      {{"mesh-path", goodObj, "0", "x", "0", "0", _file}, 2, {"START_X"}},
      {{"mesh-path", goodObj, "0", "0", "0", "0", noPaths}, 1, {noPaths, "/paths"}},
      {{"set-z", missing, "1"}, 1, {missing, "cannot read"}},
      {{"set-z", notJson, "1"}, 1, {notJson, "not valid JSON"}},
      {{"head-removed", noPaths}, 1, {noPaths, "/paths"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(Join(test.args));
    // Read again for each case, so a changed file is reported under the command that changed it.
    const std::string before = ReadText(_file);
    const std::string beforeNoPaths = ReadText(noPaths);
    EXPECT_EQ(Run(test.args), test.code);
    const std::string error = _err.str();
    // The first newline must also be the last character. Empty output would pass too, as both
    // sides become npos, but the word checks below then fail.
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;  // one line
    for (const std::string& word : test.says) EXPECT_NE(error.find(word), std::string::npos) << error;
    EXPECT_EQ(ReadText(_file), before);
    EXPECT_EQ(ReadText(noPaths), beforeNoPaths);
    EXPECT_FALSE(fs::exists(missing));
  }
  EXPECT_EQ(ReadText(_file), Compact);
  // The five are the template, two meshes, the broken JSON and the template without paths.
  EXPECT_EQ(FilesInDir(), 5U);  // no temporary files left behind
}

TEST_F(CommandTest, ShippedLevelsRoundTripByteForByte) {
  // The rewrite keeps key order and number forms, so an edit shows only what it changed.
  if (!fs::is_directory("assets/Levels")) GTEST_SKIP() << "run from the source tree";
  for (const auto& entry : fs::directory_iterator("assets/Levels")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = ReadText(entry.path().string());
    // Writes to the scratch file, so the shipped level is only read.
    WriteTemplateFile(_file, ReadTemplateFile(entry.path()));
    EXPECT_EQ(ReadText(_file), text);
  }
}

}  // namespace
}  // namespace levelgen
