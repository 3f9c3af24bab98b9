/*
 * Runs imgkind with --json on files built in a temporary folder and checks the JSON on standard
 * output, one object per line for each file argument, in the order of the arguments. json_lines
 * turns that output into objects, while dos_lines runs the program again without the option, so
 * that the "report" of an object can be held against the text form. The tests depend on the order:
 * what stands at index i of the output belongs to argument i. Exit status and standard error are
 * checked as well, since a file that cannot be read gives an object of its own and status 1.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "tests/support/host_process.hpp"

namespace {

using fixture::Bytes;
using fixture::TempFolder;
using Json = nlohmann::json;

// dos_lines cuts exactly this many bytes off the front of the output, so the text has to match
// byte for byte, the leading "\r" and the closing "\r\n\n" included.
const std::string OPENING =
    "\rVistaloom Live! Get Picture Type Utility\r\n"
    "Linux host edition, built from the DOS code of the utilities.\r\n\n";

// The lines the DOS form prints for `file` after its opening, without line
// ends and empty lines.
std::vector<std::string> dos_lines(const std::string& file, const TempFolder& folder) {
    // One file per run: with several, the text form puts a line such as "many.cap:" before each
    // report, and the lines would no longer equal the JSON report.
    const auto run = fixture::run_program("imgkind", {file}, {folder.path()});
    // ASSERT_EQ would not compile here, since it returns without a value. After a mismatch the
    // function therefore goes on, and output shorter than the opening makes the next substr throw,
    // which also fails the test.
    EXPECT_EQ(run.out.substr(0, OPENING.size()), OPENING);
    std::vector<std::string> lines;
    std::string line;
    for (const char byte : run.out.substr(OPENING.size())) {
        // Either byte ends a line, so "a\r\n\nb\r\n" gives "a" and "b": the "\r" closes the text,
        // and each "\n" then finds an empty line, which is dropped.
        if (byte == '\r' || byte == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += byte;
        }
    }
    // Text without a line end after it is not in the result, so a report cut off in mid-line shows
    // up as a missing line.
    return lines;
}

// Every line of standard output as JSON; a line that is not fails the test.
std::vector<Json> json_lines(const std::string& out) {
    std::vector<Json> objects;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        objects.push_back(Json::parse(line));  // throws on anything but one JSON text
    }
    // getline returns the last line alike with or without its "\n", so the line end has to be
    // checked on the whole text.
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    return objects;
}

// PCX stores the first and last column, both inclusive, so the width is x_max - x_min + 1: 100 and
// 739 give 640. Taking x_max + 1 alone would give 740, which is why the left edge is not 0. The
// height comes from 479 + 1 = 480.
Bytes pcx_window(std::uint16_t x_min, std::uint16_t x_max, std::uint16_t y_max) {
    fixture::PcxFields fields;
    fields.bits_per_pixel = 8;
    fields.planes = 3;
    fields.x_max = x_max;
    fields.y_max = y_max;
    Bytes header = fixture::pcx_header(fields);
    // The left edge is the word at offset 4 of a PCX header, after four fields of one byte.
    fixture::put_word(header, 0x04, x_min);
    return header;
}

// The test picks the key for detail by the format: "records" for capture, "header" for pcx and
// bmp. A null detail belongs to the other formats, whose objects must have neither key.
struct KindCase {
    const char* file;
    Bytes bytes;
    std::string format;
    Json detail;  // records or header, as the object should hold them
};

TEST(ImgkindJson, EachFormatCarriesTheDosReportAndWhatTheFileStates) {
    const Bytes second = fixture::picture_record(0xC185, 0, 3000);
    // Offsets are the sums of the sizes before them: 300 + 200 = 500, then 500 + 3000 = 3500. The
    // size 70000 does not fit in 16 bits. Signatures are decimal because JSON has no hexadecimal:
    // 0xC184 is 49540. With that signature the second argument selects the mode, so 3 is 640x350
    // and 8 is 320x200 in 4 colours; mode 5 in odd.cap is unsupported. An unknown record ends the
    // walk in tail.cap only because a known one came first. The negative height of photo.bmp is
    // reported as the file states it.
    const KindCase cases[] = {
        {"film.cap",
         fixture::capture_file({fixture::picture_record(0xC184, 3, 300),
                                fixture::picture_record(0xC184, 8, 200), second,
                                fixture::picture_record(0xC186, 0, 70000)}),
         "capture", Json::parse(R"([
            {"offset": 0, "size": 300, "signature": 49540, "width": 640, "height": 350,
             "colours": 16, "truncated": false},
            {"offset": 300, "size": 200, "signature": 49540, "width": 320, "height": 200,
             "colours": 4, "truncated": false},
            {"offset": 500, "size": 3000, "signature": 49541, "width": 320, "height": 200,
             "colours": 256, "truncated": false},
            {"offset": 3500, "size": 70000, "signature": 49542, "width": 640, "height": 480,
             "colours": 256, "truncated": false}])")},
        // The second record says it is longer than what is left of the file.
        {"cut.cap",
         fixture::concat({fixture::picture_record(0xC184, 7, 400),
                          fixture::picture_header(0xC184, 1, 5000), Bytes(1000, 0)}),
         "capture", Json::parse(R"([
            {"offset": 0, "size": 400, "signature": 49540, "width": 640, "height": 480,
             "colours": 16, "truncated": false},
            {"offset": 400, "size": 5000, "signature": 49540, "width": 640, "height": 200,
             "colours": 16, "truncated": true}])")},
        // A later record of no known kind ends the walk without a report line.
        {"tail.cap",
         fixture::capture_file(
             {fixture::picture_record(0xC185, 0, 900), fixture::picture_record(0x1234, 0, 900)}),
         "capture", Json::parse(R"([{"offset": 0, "size": 900, "signature": 49541, "width": 320,
                          "height": 200, "colours": 256, "truncated": false}])")},
        {"photo.pcx", pcx_window(100, 739, 479), "pcx",
         Json::parse(R"({"width": 640, "height": 480, "bits_per_pixel": 8, "planes": 3})")},
        {"photo.bmp", fixture::bmp_header(320, -200, 8), "bmp",
         Json::parse(R"({"width": 320, "height": -200, "bits_per_pixel": 8, "planes": 1})")},
        {"core.bmp", fixture::bmp_header(640, 350, 4, true), "bmp",
         Json::parse(R"({"width": 640, "height": 350, "bits_per_pixel": 4, "planes": 1})")},
        {"scan.tif", fixture::tiff_header(true), "tiff", nullptr},
        {"old.cap", fixture::pc_vistaloom_header(6), "pc-vistaloom", nullptr},
        {"title.hlx", fixture::halvex_file({{0x0100, 0x0013}, {0x0200, 0x0411}}, 2), "halvex",
         nullptr},
        {"notes.txt", Bytes(300, 'x'), "unsupported", nullptr},
        {"odd.cap", fixture::picture_record(0xC184, 5, 300), "unsupported", nullptr},
    };
    TempFolder folder;
    std::vector<std::string> files;
    for (const KindCase& c : cases) {
        folder.write(c.file, c.bytes);
        files.emplace_back(c.file);
    }
    std::vector<std::string> arguments{"--json"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    // An unsupported format is an answer and not a failure, so notes.txt and odd.cap leave the
    // status at 0.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<Json> objects = json_lines(result.out);
    // Has to stop the test on a mismatch, as the loop uses the index of an object to reach into
    // cases.
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const KindCase& c = cases[i];
        const Json& object = objects[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(object.at("file"), c.file);
        EXPECT_EQ(object.at("format"), c.format);
        EXPECT_EQ(object.at("report").get<std::vector<std::string>>(), dos_lines(c.file, folder));
        const char* detail = c.format == "capture"                    ? "records"
                             : c.format == "pcx" || c.format == "bmp" ? "header"
                                                                      : nullptr;
        // The report's fields, and the facts archives ask for.
        std::vector<std::string> keys{"file",     "format",    "report",      "size",
                                      "modified", "mime_type", "format_name", "format_version",
                                      "puid",     "basis",     "warnings",    "extension_mismatch"};
        if (detail != nullptr) {
            keys.emplace_back(detail);
            EXPECT_EQ(object.at(detail), c.detail);
        }
        // Comparing the sorted key lists catches a key too many as well as one missing. A tiff
        // object has the 12 common keys, a pcx object 13 with "header". Unsupported files carry
        // the 12 too.
        std::vector<std::string> held;
        for (const auto& item : object.items()) {
            held.push_back(item.key());
        }
        std::sort(held.begin(), held.end());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(held, keys);
    }
}

// A capture whose report and records take megabytes of JSON comes out
// whole, in the order of the file, and the next file's object after it.
TEST(ImgkindJson, ALongCaptureIsReportedWhole) {
    constexpr std::size_t RECORDS = 30000;
    const Bytes record = fixture::picture_record(0xC184, 3, 128);
    Bytes capture;
    for (std::size_t i = 0; i < RECORDS; ++i) {
        capture.insert(capture.end(), record.begin(), record.end());
    }
    // The last record is a header that claims 1000 bytes with the file ending inside it, so it is
    // expected as truncated, at offset 30000 * 128 = 3840000.
    const Bytes last = fixture::picture_header(0xC185, 0, 1000);
    capture.insert(capture.end(), last.begin(), last.end());
    TempFolder folder;
    folder.write("long.cap", capture);
    folder.write("next.tif", fixture::tiff_header());
    const auto result =
        fixture::run_program("imgkind", {"--json", "long.cap", "next.tif"}, {folder.path()});
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), 2U);
    const Json& records = objects[0].at("records");
    // Both sizes are asserted before any indexing, since operator[] on a const JSON array does not
    // check its bounds.
    ASSERT_EQ(records.size(), RECORDS + 1);
    ASSERT_EQ(objects[0].at("report").size(), RECORDS + 1);
    // Looks at 31 of the records, from 0 to 29910. Record 997, for instance, must start at 997 *
    // 128 = 127616, so a record lost or doubled before it would show.
    for (std::size_t i = 0; i < RECORDS; i += 997) {
        EXPECT_EQ(records[i].at("offset"), i * 128);
        EXPECT_EQ(records[i].at("colours"), 16);
    }
    EXPECT_EQ(records[RECORDS], Json::parse(R"({"offset": 3840000, "size": 1000,
        "signature": 49541, "width": 320, "height": 200, "colours": 256, "truncated": true})"));
    // A truncated record still gets its line in the report.
    EXPECT_EQ(objects[0].at("report")[RECORDS],
              "Picture is in Vistaloom Live! format: 320x200 256 color mode.");
    EXPECT_EQ(objects[1].at("format"), "tiff");
}

TEST(ImgkindJson, FilesThatCannotBeReadGiveTheReasonAndTheDosMessage) {
    TempFolder folder;
    // 0x0A is the byte a PCX file starts with, so this one begins like a picture but ends 28 bytes
    // short of the 128-byte header.
    folder.write("short.pcx", Bytes(100, 0x0A));
    folder.write("good.pcx", fixture::pcx_header({}));
    std::filesystem::create_directory(folder.path() / "pics");
    struct UnreadableCase {
        std::string file;
        std::string error;
        std::string message;
    };
    // The error tells the cases apart, while the message has just two forms: one for what cannot
    // be opened as a file, the directory included, and one for a failed or short read.
    // /proc/self/mem is the memory of the process that opens it, and nothing is mapped at address
    // 0, where the first read goes.
    const UnreadableCase cases[] = {
        {"missing.pcx", "No such file or directory", "Cannot find the source file."},
        {"pics", "Is a directory", "Cannot find the source file."},
        {"short.pcx", "the file is shorter than the 128-byte header of a picture",
         "Cannot read from source file."},
        // Opens, and fails at the first read.
        {"/proc/self/mem", "Input/output error", "Cannot read from source file."},
    };
    std::vector<std::string> arguments{"--json", "good.pcx"};
    for (const UnreadableCase& c : cases) {
        arguments.push_back(c.file);
    }
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    // One unreadable file is enough for status 1, although good.pcx is reported and the run goes
    // on through all the names.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "");  // no beep
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), std::size(cases) + 1);
    EXPECT_EQ(objects[0].at("format"), "pcx");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        // The whole object is compared, so a failed file must have these three keys and no
        // "format" or "report".
        EXPECT_EQ(objects[i + 1], (Json{{"file", cases[i].file},
                                        {"error", cases[i].error},
                                        {"message", cases[i].message}}));
    }
    // The DOS run on the same files says the same.
    EXPECT_EQ(dos_lines("missing.pcx", folder).back(), "Cannot find the source file.");
    // The message is the last line; the row of stars with ERROR stands before it.
    EXPECT_EQ(dos_lines("short.pcx", folder).back(), "Cannot read from source file.");
}

TEST(ImgkindJson, EveryArgumentIsOneWholeHostPath) {
    TempFolder folder;
    const Bytes tiff = fixture::tiff_header();
    // 120 + 16 = 136 bytes, still within the 255 that Linux file systems commonly allow for a
    // name.
    const std::string long_name = std::string(120, 'n') + " with blanks.tif";
    // After --json even "--help" is a file name. It is also reported as tiff without a .tif
    // ending, so the format comes from the content.
    const std::vector<std::string> names = {
        "quote \" and \\ backslash.tif", "tab\there.tif", std::string("bell\x07.tif"),
        "\xC3\xA9t\xC3\xA9 d'hiver.tif", long_name,       "--help",
    };
    for (const std::string& name : names) {
        folder.write(name, tiff);
    }
    // 0xE9 would open a sequence of three bytes in UTF-8, but the dot after it cannot continue
    // one, so this single byte is what gets replaced.
    const std::string not_utf8 = "caf\xE9.tif";  // Latin-1, not UTF-8
    folder.write(not_utf8, tiff);
    std::vector<std::string> arguments{"--json"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    arguments.push_back(not_utf8);
    // Names the long file a second time, now by its absolute path. It comes after not_utf8, which
    // puts the two at names.size() and names.size() + 1 in the checks below.
    arguments.push_back((folder.path() / long_name).string());
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), names.size() + 2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(objects[i].at("file"), names[i]);
        EXPECT_EQ(objects[i].at("format"), "tiff");
    }
    // A byte that is not UTF-8 becomes U+FFFD, the only way it fits in JSON.
    EXPECT_EQ(objects[names.size()].at("file"), "caf\xEF\xBF\xBD.tif");
    // The replacement touches just the printed name: the file was still found by its original
    // bytes.
    EXPECT_EQ(objects[names.size()].at("format"), "tiff");
    EXPECT_EQ(objects[names.size() + 1].at("format"), "tiff");
    // Control characters are escaped, so every object is one line.
    EXPECT_NE(result.out.find(R"("tab\there.tif")"), std::string::npos);
    EXPECT_NE(result.out.find(R"("bell\u0007.tif")"), std::string::npos);
}

TEST(ImgkindJson, ReadsReadOnlyFilesAsTheDosFormDoes) {
    TempFolder folder;
    // Mode 0444 has no write bit, so for an ordinary user an attempt to open the file for writing
    // as well would fail.
    folder.write("locked.bmp", fixture::bmp_header(640, 480, 4));
    ::chmod((folder.path() / "locked.bmp").c_str(), 0444);
    const auto result = fixture::run_program("imgkind", {"--json", "locked.bmp"}, {folder.path()});
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), 1U);
    EXPECT_EQ(objects[0].at("report"),
              Json::array({"Picture is in Nimbix BMP format: 640x480 16 colors mode"}));
    // Together with the fixed text above, this also notices when both forms change in the same
    // way.
    EXPECT_EQ(objects[0].at("report").get<std::vector<std::string>>(),
              dos_lines("locked.bmp", folder));
}

TEST(ImgkindJson, WithoutAFileItIsAUsageError) {
    TempFolder folder;
    const auto result = fixture::run_program("imgkind", {"--json"}, {folder.path()});
    // Status 2 marks a wrong command line, 1 a file that could not be reported. Standard output
    // stays empty, so a reader of JSON never gets usage text.
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "imgkind: --json needs the names of the files to report\n"
              "Try 'imgkind --help'.\n");
    // Only the first word is the option: later, it is a file name.
    const auto later = fixture::run_program("imgkind", {"x.pcx", "--json"}, {folder.path()});
    EXPECT_EQ(later.exit_code, 1);  // neither file is there
    // With two names the text form puts a heading before each, so this heading proves that the
    // word was taken as a file name.
    EXPECT_NE(later.out.find("--json:\r\n"), std::string::npos);
}

}  // namespace
