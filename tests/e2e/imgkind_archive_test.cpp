// imgkind's reports for archives: the folder walk, the facts in every
// record, the CSV and DROID rows, the digests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

// Gives one value for each line, in printed order. Json::parse throws on a line that is not a
// whole JSON text, an empty one included, so every use of this helper also checks that the report
// keeps one object to a line.
std::vector<Json> json_lines(const std::string& out) {
    std::vector<Json> objects;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        objects.push_back(Json::parse(line));
    }
    return objects;
}

// Only the names, in report order, so that a walk can be compared with one list. at() throws where
// "file" is missing, so skipped entries and errors must carry it as well.
std::vector<std::string> files_of(const std::vector<Json>& objects) {
    std::vector<std::string> files;
    files.reserve(objects.size());
    for (const Json& object : objects) {
        files.push_back(object.at("file").get<std::string>());
    }
    return files;
}

// A reader of RFC 4180 text, for checking what the writer quoted: rows of
// fields, CR LF after every row.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    // One pass with a single state, `quoted`. Inside quotes, commas, CR and LF are plain text;
    // outside, a comma ends the field and a CR ends the row. For example, the text "a,""b"""
    // followed by CR LF gives one row with the one field a,"b".
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote has to be tested before a single one: it stands for one quote
            // character and leaves the field open. The extra step of i passes over its second
            // half, which would otherwise close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r') {
            // Reading text[i + 1] is defined even when the CR is the last character: a std::string
            // gives '\0' at its size, and the check then fails instead of reading past the end.
            EXPECT_EQ(text[i + 1], '\n') << "a row ends in CR LF";
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++i;
        } else {
            EXPECT_NE(c, '\n') << "a bare LF outside quotes";
            field += c;
        }
    }
    // Fields reach `rows` only at a CR, so anything still held here is a last row without its line
    // end. That row is missing from the result.
    EXPECT_TRUE(row.empty() && field.empty()) << "the last row ends in CR LF";
    return rows;
}

// Walks one tree twice, first without -L and then with it, so that the two lists differ only where
// a link is followed.
TEST(ImgkindArchive, WalksFoldersInByteOrderWithoutFollowingLinks) {
    TempFolder folder;
    const std::filesystem::path box = folder.path() / "box";
    std::filesystem::create_directories(box / "b");
    std::filesystem::create_directories(box / "a");
    const Bytes tiff = fixture::tiff_header();
    // Byte order: upper case before lower case, whatever the locale.
    for (const char* name : {"b/z.tif", "b/Z.tif", "a/x.tif", "B.tif", "caf\xE9.tif"}) {
        folder.write(std::string("box/") + name, tiff);
    }
    // A link's relative target counts from the folder that holds the link, so "../a" in box/b
    // leads to box/a. The target of `dangling` does not exist.
    std::filesystem::create_directory_symlink("../a", box / "b" / "up");
    std::filesystem::create_symlink("nowhere", box / "dangling");
    const auto result =
        fixture::run_program("imgkind", {"--json", "-r", "box"},
                             {.working_directory = folder.path(), .environment = {"LC_ALL=C"}});
    // Both links are left out of this walk, yet the status is 0 and standard error stays empty: a
    // skipped entry is no failure.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<Json> objects = json_lines(result.out);
    // Paths sort as bytes: 'Z' (5A) comes before 'u' (75) and 'z' (7A), which puts the link
    // box/b/up between the two files. JSON text is UTF-8, so the lone byte E9 is shown as U+FFFD,
    // the bytes EF BF BD.
    EXPECT_EQ(files_of(objects),
              (std::vector<std::string>{"box/B.tif", "box/a/x.tif", "box/b/Z.tif", "box/b/up",
                                        "box/b/z.tif", "box/caf\xEF\xBF\xBD.tif", "box/dangling"}));
    EXPECT_EQ(objects.at(3).at("skipped"), "a symbolic link, not followed without -L");
    EXPECT_EQ(objects.at(5).at("format"), "tiff");  // the name not UTF-8, still read
    // -L follows them: the link to a folder is walked, the dangling one
    // cannot be, and says why; the walk goes on and the status tells.
    const auto followed = fixture::run_program("imgkind", {"--json", "-r", "-L", "box"},
                                               {.working_directory = folder.path()});
    EXPECT_EQ(followed.exit_code, 1);
    const std::vector<Json> all = json_lines(followed.out);
    // The file in box/a now comes up twice, once under its own path and once as box/b/up/x.tif. A
    // link to a folder beside it is no loop, and what is found through it is named by the way the
    // walk took.
    EXPECT_EQ(files_of(all),
              (std::vector<std::string>{"box/B.tif", "box/a/x.tif", "box/b/Z.tif", "box/b/up/x.tif",
                                        "box/b/z.tif", "box/caf\xEF\xBF\xBD.tif", "box/dangling"}));
    // The whole object is compared, so a record of an error holds the name and the reason and no
    // other key.
    EXPECT_EQ(all.back(), (Json{{"file", "box/dangling"}, {"error", "No such file or directory"}}));
}

// The link `back` in box/in leads to box, which the walk is still inside. Following it would give
// box/in/back/in/back and so on without end.
TEST(ImgkindArchive, AFollowedLinkBackIntoTheWalkIsReportedNotLoopedThrough) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "box" / "in");
    folder.write("box/in/x.tif", fixture::tiff_header());
    std::filesystem::create_directory_symlink("..", folder.path() / "box" / "in" / "back");
    const auto result = fixture::run_program("imgkind", {"--json", "-r", "-L", "box"},
                                             {.working_directory = folder.path()});
    EXPECT_EQ(result.exit_code, 1);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), 2U);
    // The link gets an error record in its sorted place, "back" before "x.tif", and the walk then
    // goes on to the file beside it.
    EXPECT_EQ(objects[0],
              (Json{{"file", "box/in/back"}, {"error", "Too many levels of symbolic links"}}));
    EXPECT_EQ(objects[1].at("file"), "box/in/x.tif");
}

// Three kinds of entry in one folder: a FIFO, a folder with no permissions and a plain file that
// sorts last, which shows that the walk got past the other two.
TEST(ImgkindArchive, UnreadableEntriesAreReportedAndTheWalkGoesOn) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "box" / "shut");
    folder.write("box/shut/x.tif", fixture::tiff_header());
    folder.write("box/y.tif", fixture::tiff_header());
    ASSERT_EQ(::mkfifo((folder.path() / "box" / "pipe").c_str(), 0600), 0);
    ::chmod((folder.path() / "box" / "shut").c_str(), 0);
    // The folder is shut only while the program runs. Its mode comes back before the first
    // assertion that can leave the test, since an ordinary user could not empty the folder
    // otherwise. The limit of 5 seconds is there for a run that waits on the FIFO.
    const auto result =
        fixture::run_program("imgkind", {"--json", "-r", "box"},
                             {.working_directory = folder.path(), .hang_seconds = 5});
    ::chmod((folder.path() / "box" / "shut").c_str(), 0700);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_GE(objects.size(), 2U);
    // A FIFO is never opened: reading one would wait for a writer.
    EXPECT_EQ(objects[0], (Json{{"file", "box/pipe"}, {"skipped", "not a regular file"}}));
    // Checked through back() because it holds for any user: 'y' sorts after "shut", whether that
    // folder gave an error or, for root, the file in it.
    EXPECT_EQ(objects.back().at("file"), "box/y.tif");
    if (::geteuid() != 0) {  // root reads any folder
        EXPECT_EQ(objects[1], (Json{{"file", "box/shut"}, {"error", "Permission denied"}}));
        EXPECT_EQ(result.exit_code, 1);
    }
}

// A file to write and the kinds of warning its record must list, in order; an empty list means
// that none may appear.
struct WarningCase {
    std::string file;
    Bytes bytes;
    std::vector<std::string> warnings;
};

// All files go to one run, and each record must list exactly the kinds of its case, so a warning
// too many fails as surely as one that is missing.
TEST(ImgkindArchive, EveryWarningAndOnlyWhereItApplies) {
    fixture::PcxFields pcx;
    pcx.x_max = 639;
    pcx.y_max = 479;
    Bytes odd_pcx = fixture::pcx_header(pcx);
    // Byte 1 of a PCX header is the version, and 7 is no version of the format. The file still
    // counts as PCX, so the only warning is about the field.
    odd_pcx[0x01] = 7;
    Bytes two_planes_bmp = fixture::bmp_header(640, 480, 4);
    // Offset 0x1A holds the number of colour planes in a BMP with a 40-byte info header, and the
    // format wants 1 there.
    two_planes_bmp[0x1A] = 2;
    Bytes tiff_43 = fixture::tiff_header();
    // Byte 2 lies in the number after the byte-order mark, which is 42 in a TIFF. With 41 the file
    // is still reported as one, with a warning about the field and none about its extension.
    tiff_43[2] = 41;
    const Bytes record = fixture::picture_record(0xC185, 0, 1856 + 64000);
    // The last 100 bytes go but the header stays as it was: the record still states 65856 bytes
    // while 65756 are there.
    const Bytes cut(record.begin(), record.end() - 100);
    // The extension warning needs a picture's extension: the same 300 bytes of 'x' are a mismatch
    // as notes.tif and draw no warning as notes.txt.
    const WarningCase cases[] = {
        {"good.pcx", fixture::pcx_header(pcx), {}},
        {"good.cap", fixture::capture_file({record, record}), {}},
        {"photo.bmp", fixture::pcx_header(pcx), {"extension-mismatch"}},
        {"notes.tif", Bytes(300, 'x'), {"extension-mismatch"}},
        {"notes.txt", Bytes(300, 'x'), {}},
        {"cut.cap", fixture::capture_file({record, cut}), {"record-past-end"}},
        {"tail.cap", fixture::concat({record, Bytes(40, 0)}), {"trailing-bytes"}},
        {"small.pic", fixture::picture_record(0xC185, 0, 900), {"header-field"}},
        {"odd.pcx", odd_pcx, {"header-field"}},
        {"planes.bmp", two_planes_bmp, {"header-field"}},
        {"long.bmp", fixture::concat({fixture::bmp_header(640, 480, 4)}), {}},
        {"odd.tif", tiff_43, {"header-field"}},
    };
    TempFolder folder;
    std::vector<std::string> arguments{"--json"};
    // Files and arguments are added in one loop, so record i of the output belongs to cases[i].
    // The checks below rest on that order.
    for (const WarningCase& c : cases) {
        folder.write(c.file, c.bytes);
        arguments.push_back(c.file);
    }
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    // Warnings leave the exit status at 0, even with most of these files drawing one.
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        std::vector<std::string> kinds;
        for (const Json& warning : objects[i].at("warnings")) {
            kinds.push_back(warning.at("warning").get<std::string>());
            EXPECT_FALSE(warning.at("detail").get<std::string>().empty());
        }
        EXPECT_EQ(kinds, cases[i].warnings);
        // The flag repeats the extension warning as a boolean. Comparing the whole list is enough
        // here because no case expects that warning together with another.
        EXPECT_EQ(objects[i].at("extension_mismatch"),
                  cases[i].warnings == std::vector<std::string>{"extension-mismatch"});
    }
    // Offsets count from 0: the first record fills bytes 0 to 65855, so the second starts at
    // 65856. The next check has the same offset, as its 40 extra bytes follow one record of the
    // same size.
    EXPECT_EQ(objects[5].at("warnings")[0].at("detail"),
              "record 2 at byte 65856 states 65856 bytes, 100 past the end of the file");
    EXPECT_EQ(objects[6].at("warnings")[0].at("detail"),
              "40 bytes after the last record, from byte 65856");
}

TEST(ImgkindArchive, TypesRegistryEntriesAndTheBasisOfEachFormat) {
    // What one file's record must say. `puid` and `basis` are Json values so that null and arrays
    // compare directly: a format without a registry entry must have the key with null, not lack
    // it.
    struct TypeCase {
        std::string file;
        Bytes bytes;
        std::string mime_type;
        Json puid;
        Json basis;
    };
    fixture::PcxFields pcx;
    Bytes pcx_v3 = fixture::pcx_header(pcx);
    pcx_v3[0x01] = 3;
    // Each basis entry gives an offset and the bytes found there in hex, in file order: 0xC184 is
    // stored low byte first and shows as "84c1". The two PCX files differ in version and so in
    // puid, but share one basis, because byte 0 alone tells the format.
    const TypeCase cases[] = {
        {"FILM.CAP", fixture::picture_record(0xC184, 3, 300), "image/x-vistaloom-capture", nullptr,
         Json::parse(R"([{"offset":1,"bytes":"84c1"},{"offset":3,"bytes":"0300"}])")},
        {"FILM01.PIC", fixture::picture_record(0xC186, 0, 300), "image/x-vistaloom-picture",
         nullptr, Json::parse(R"([{"offset":1,"bytes":"86c1"}])")},
        {"a.pcx", fixture::pcx_header(pcx), "image/vnd.zbrush.pcx", "fmt/90",
         Json::parse(R"([{"offset":0,"bytes":"0a"}])")},
        {"b.pcx", pcx_v3, "image/vnd.zbrush.pcx", "fmt/88",
         Json::parse(R"([{"offset":0,"bytes":"0a"}])")},
        {"c.bmp", fixture::bmp_header(640, 480, 4), "image/bmp", "fmt/116",
         Json::parse(R"([{"offset":0,"bytes":"424d"}])")},
        {"d.bmp", fixture::bmp_header(640, 480, 4, true), "image/bmp", "fmt/115",
         Json::parse(R"([{"offset":0,"bytes":"424d"}])")},
        {"e.tif", fixture::tiff_header(true), "image/tiff", "fmt/353",
         Json::parse(R"([{"offset":0,"bytes":"4d4d"}])")},
        {"f.hlx", fixture::halvex_file({{0x0200, 0x0013}}, 1), "application/octet-stream", nullptr,
         Json::parse(R"([{"offset":0,"bytes":"2b512b5a"},{"offset":10,"bytes":"0002"}])")},
        {"g.bin", fixture::pc_vistaloom_header(4), "application/octet-stream", nullptr,
         Json::parse(R"([{"offset":0,"bytes":"45505f434150"},{"offset":7,"bytes":"04"}])")},
        {"h.txt", Bytes(200, 'x'), "application/octet-stream", nullptr, Json::array()},
    };
    TempFolder folder;
    std::vector<std::string> arguments{"--json"};
    for (const TypeCase& c : cases) {
        folder.write(c.file, c.bytes);
        arguments.push_back(c.file);
    }
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    const std::vector<Json> objects = json_lines(result.out);
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(objects[i].at("mime_type"), cases[i].mime_type);
        EXPECT_EQ(objects[i].at("puid"), cases[i].puid);
        EXPECT_EQ(objects[i].at("basis"), cases[i].basis);
        EXPECT_EQ(objects[i].at("size"), cases[i].bytes.size());
    }
    // Not a picture: a record that says so, not an error.
    EXPECT_EQ(objects.back().at("format"), "unsupported");
    // A file of no known format has an empty basis and a null puid, but still gets a size, a type
    // and a report line, and it leaves the exit status at 0.
    EXPECT_EQ(objects.back().at("report"), Json::array({"This file is not in supported format."}));
    EXPECT_EQ(result.exit_code, 0);
}

// Takes the digest from a tool that shares no code with imgkind. The path stands in single quotes
// for the shell, so it must not contain one itself.
std::string digest_by_coreutils(const char* tool, const std::filesystem::path& file) {
    const std::string command = std::string(tool) + " '" + file.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out(128, '\0');
    // The tools print the digest, blanks and the file's name. The longest digest used here,
    // SHA-256, has 64 hex digits, so 128 bytes hold it even if a long path is cut off; resize then
    // drops what fread did not fill.
    out.resize(std::fread(out.data(), 1, out.size(), pipe));
    ::pclose(pipe);
    return out.substr(0, out.find(' '));
}

TEST(ImgkindArchive, DigestsAgreeWithCoreutils) {
    TempFolder folder;
    // More than one read of the digest's buffer.
    const Bytes big = fixture::concat({fixture::picture_record(0xC186, 0, 600000, 7)});
    folder.write("big.cap", big);
    // Pairs the name imgkind takes, which is also the key of the digest in its JSON, with the
    // command that computes the same digest.
    for (const auto& [name, tool] : {std::pair{"sha256", "sha256sum"}, std::pair{"sha1", "sha1sum"},
                                     std::pair{"md5", "md5sum"}}) {
        SCOPED_TRACE(name);
        const auto result =
            fixture::run_program("imgkind", {"--json", "--hash", name, "big.cap"}, {folder.path()});
        const std::vector<Json> objects = json_lines(result.out);
        ASSERT_EQ(objects.size(), 1U);
        EXPECT_EQ(objects[0].at(name), digest_by_coreutils(tool, folder.path() / "big.cap"));
        // The option is written --hash=name here and as two words above, so both spellings are run
        // for each digest.
        const auto droid = fixture::run_program(
            "imgkind", {"--droid", std::string("--hash=") + name, "big.cap"}, {folder.path()});
        // Row 0 holds the column names, so row 1 is the file; field 12, counted from 0, is HASH.
        EXPECT_EQ(csv_rows(droid.out).at(1).at(12), objects[0].at(name));
    }
}

TEST(ImgkindArchive, CsvQuotesAsRfc4180Says) {
    TempFolder folder;
    // One name that needs no quotes and one for each character that does: the comma, the quote and
    // the line feed.
    const std::vector<std::string> names{"plain.tif", "comma, here.tif", "quote \" here.tif",
                                         "line\nbreak.tif"};
    std::vector<std::string> arguments{"--csv"};
    for (const std::string& name : names) {
        folder.write(name, fixture::tiff_header());
        arguments.push_back(name);
    }
    folder.write("two.cap", fixture::capture_file({fixture::picture_record(0xC185, 0, 2000),
                                                   fixture::picture_record(0xC184, 1, 2000)}));
    arguments.emplace_back("two.cap");
    arguments.emplace_back("missing.pcx");
    const auto result = fixture::run_program("imgkind", arguments, {folder.path()});
    EXPECT_EQ(result.exit_code, 1);
    // The header row has no quoted field, so the first CR in the output is its end.
    EXPECT_EQ(result.out.substr(0, result.out.find('\r')),
              "file,format,mime_type,puid,size,modified,records,report,basis,warnings,error,"
              "skipped");
    // These look at the raw text because csv_rows gives the same field with or without needless
    // quotes. The third shows that a plain name is left bare.
    EXPECT_NE(result.out.find("\r\n\"comma, here.tif\",tiff,"), std::string::npos);
    EXPECT_NE(result.out.find("\r\n\"quote \"\" here.tif\",tiff,"), std::string::npos);
    EXPECT_NE(result.out.find("\r\nplain.tif,tiff,image/tiff,fmt/353,128,"), std::string::npos);
    const auto rows = csv_rows(result.out);
    // The four names, the header row, two.cap and missing.pcx: seven rows.
    ASSERT_EQ(rows.size(), names.size() + 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rows[i + 1].size(), rows[0].size());
        EXPECT_EQ(rows[i + 1][0], names[i]);
    }
    const std::vector<std::string>& capture = rows[names.size() + 1];
    EXPECT_EQ(capture[6], "2");
    // The report's first line: the rest is the records' count.
    EXPECT_EQ(capture[7], "Picture is in Vistaloom Live! format: 320x200 256 color mode.");
    // Bytes, then @, then their offset: the same facts as a basis entry in JSON. It comes from the
    // first record, 0xC185, and the second record's 84c1 is not listed.
    EXPECT_EQ(capture[8], "85c1@1");
    const std::vector<std::string>& missing = rows.back();
    EXPECT_EQ(missing[0], "missing.pcx");
    // A file that cannot be opened still gets a row, with the reason in column 10, "error"; it is
    // also what makes this run end with status 1.
    EXPECT_EQ(missing[10], "No such file or directory");
}

TEST(ImgkindArchive, DroidRowsCarryItsColumnsAndTheFolderTree) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "box" / "sub");
    folder.write("box/A.PCX", fixture::pcx_header({}));
    folder.write("box/sub/notes.bmp", Bytes(200, 'x'));
    const auto result = fixture::run_program("imgkind", {"--droid", "-r", "box"},
                                             {.working_directory = folder.path()});
    EXPECT_EQ(result.exit_code, 0);
    const auto rows = csv_rows(result.out);
    // The header, then box, A.PCX, sub and notes.bmp: folders have rows of their own here, unlike
    // in the JSON walk.
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[0], (std::vector<std::string>{
                           "ID", "PARENT_ID", "URI", "FILE_PATH", "NAME", "METHOD", "STATUS",
                           "SIZE", "TYPE", "EXT", "LAST_MODIFIED", "EXTENSION_MISMATCH", "HASH",
                           "FORMAT_COUNT", "PUID", "MIME_TYPE", "FORMAT_NAME", "FORMAT_VERSION"}));
    // Every field quoted, as DROID writes them.
    EXPECT_EQ(result.out.substr(0, 5), "\"ID\",");
    // The report gives absolute paths with links resolved. The temporary folder may itself be
    // reached through a link, so the expected root is resolved in the same way.
    const std::string root = std::filesystem::canonical(folder.path()).string();
    const std::vector<std::string>& box = rows[1];
    EXPECT_EQ(box[0], "1");
    EXPECT_EQ(box[1], "");
    EXPECT_EQ(box[3], root + "/box");
    EXPECT_EQ(box[8], "Folder");
    const std::vector<std::string>& pcx = rows[2];
    // Leaves out columns 3, 10 and 12: the path, which the URI already contains, the time of
    // change, which differs from run to run, and the digest, which was not asked for.
    EXPECT_EQ(
        (std::vector<std::string>{pcx[0], pcx[1], pcx[2], pcx[4], pcx[5], pcx[6], pcx[7], pcx[8],
                                  pcx[9], pcx[11], pcx[13], pcx[14], pcx[15], pcx[16], pcx[17]}),
        (std::vector<std::string>{"2", "1", "file://" + root + "/box/A.PCX", "A.PCX", "Signature",
                                  "Done", "128", "File", "PCX", "false", "1", "fmt/90",
                                  "image/vnd.zbrush.pcx", "PCX", "5"}));
    EXPECT_EQ(rows[3][8], "Folder");
    EXPECT_EQ(rows[3][1], "1");
    // The parent is 3, the row number of sub, so IDs follow the order of the rows. Text under a
    // picture's extension is a mismatch with no method and no format; its MIME type is empty here,
    // where JSON gives application/octet-stream.
    const std::vector<std::string>& notes = rows[4];
    EXPECT_EQ(
        (std::vector<std::string>{notes[1], notes[5], notes[11], notes[13], notes[14], notes[15]}),
        (std::vector<std::string>{"3", "", "true", "0", "", ""}));
}

TEST(ImgkindArchive, WithoutAReportFormTheWalkGivesTheDosReportOfEveryFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "box" / "sub");
    folder.write("box/sub/b.pcx", fixture::pcx_header({}));
    folder.write("box/a.tif", fixture::tiff_header());
    folder.write("box/notes.txt", Bytes(200, 'x'));
    const auto walked = fixture::run_program("imgkind", {"-r", "box"}, {folder.path()});
    const auto named = fixture::run_program(
        "imgkind", {"box/a.tif", "box/notes.txt", "box/sub/b.pcx"}, {folder.path()});
    EXPECT_EQ(walked.exit_code, 0);
    // The files are named above in the byte order of the walk, a.tif, notes.txt, sub/b.pcx. Any
    // other order would make the two outputs differ.
    EXPECT_EQ(walked.out, named.out);
    EXPECT_EQ(walked.err, named.err);  // the refusal's beep included
}

// The name is given as an argument here, not found by a walk, and it goes through the CSV writer
// instead of the JSON one.
TEST(ImgkindArchive, CsvNamesThatAreNotUtf8GetTheReplacementCharacter) {
    TempFolder folder;
    folder.write("caf\xE9.tif", fixture::tiff_header());
    const auto result = fixture::run_program("imgkind", {"--csv", "caf\xE9.tif"}, {folder.path()});
    EXPECT_EQ(csv_rows(result.out).at(1).at(0), "caf\xEF\xBF\xBD.tif");
}

TEST(ImgkindArchive, HostOptionsAndTheirMistakes) {
    TempFolder folder;
    // A file whose name is also an option, for the two runs at the end that must read the word as
    // a name.
    folder.write("-r", fixture::tiff_header());
    struct MistakeCase {
        std::vector<std::string> arguments;
        std::string err;
    };
    // No file x exists, so a run that got as far as opening it would end with status 1. Status 2
    // and an empty standard output show that the options are checked before anything is reported.
    const MistakeCase cases[] = {
        {{"--csv", "--json", "x"}, "imgkind: --csv and --json are two reports; give one of them\n"},
        {{"--json", "--hash", "crc32", "x"},
         "imgkind: --hash takes sha256, sha1 or md5, not 'crc32'\n"},
        {{"--json", "--hash"}, "imgkind: --hash needs sha256, sha1 or md5\n"},
        {{"-r", "--hash=md5", "x"}, "imgkind: --hash goes with --json, --csv or --droid\n"},
        {{"--csv", "-L", "x"}, "imgkind: -L goes with -r\n"},
        {{"--droid", "-r"}, "imgkind: --droid needs the names of the files to report\n"},
    };
    for (const MistakeCase& c : cases) {
        const auto result = fixture::run_program("imgkind", c.arguments, {folder.path()});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err + "Try 'imgkind --help'.\n");
    }
    // Alone, -r is the name of a file, as the DOS utility read it.
    const auto alone = fixture::run_program("imgkind", {"-r"}, {folder.path()});
    EXPECT_NE(alone.out.find("Picture is in TIFF format"), std::string::npos);
    // After the options, and after --, every word is a name.
    const auto names = fixture::run_program("imgkind", {"--json", "--", "-r"}, {folder.path()});
    // Without the --, the word -r after --json would count as the option, and no file would be
    // named.
    EXPECT_EQ(json_lines(names.out).at(0).at("format"), "tiff");
}

}  // namespace
