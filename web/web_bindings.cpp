// The page's way into the runs of web_runs.hpp: file bytes in from a
// Uint8Array, text back as strings, pictures as views of the module's memory
// that the page reads before the call returns.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "web/web_runs.hpp"

namespace {

using emscripten::val;

web::Bytes bytes_of(const val& array) {
    web::Bytes bytes(array["length"].as<std::size_t>());
    val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<void>("set", array);
    return bytes;
}

val array_of(const web::Bytes& bytes) {
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

// {text, capture}
val report(const val& file) {
    const web::Report report = web::report(bytes_of(file));
    val answer = val::object();
    answer.set("text", report.text);
    answer.set("capture", report.capture);
    return answer;
}

// Calls on_text(text) and on_picture(picture) as the run goes, picture being
// {width, height, rows, sameAsBefore, palette, recordStart, number, count}:
// rows the PNG file's image data before compression, palette 3 bytes (red,
// green, blue) an index, both views that last only until on_picture returns. False when `hardware`
// names no machine that shows pictures.
bool show(const val& file, const std::string& hardware, const val& on_text, const val& on_picture) {
    const auto profile = platform::sim::find_profile(hardware);
    if (!profile || *profile == platform::sim::PcProfile::MONO) {
        return false;
    }
    web::show(bytes_of(file), *profile,
              {[&](const std::string& text) { on_text(text); },
               [&](const web::ShownPicture& shown) {
                   val picture = val::object();
                   picture.set("width", shown.screen.width);
                   picture.set("height", shown.screen.height);
                   picture.set("rows",
                               emscripten::typed_memory_view(shown.rows.size(), shown.rows.data()));
                   picture.set("sameAsBefore", shown.same_as_before);
                   picture.set("palette", emscripten::typed_memory_view(shown.palette.size(),
                                                                        shown.palette.data()));
                   picture.set("recordStart", shown.record_start);
                   picture.set("number", shown.number);
                   picture.set("count", shown.count);
                   on_picture(picture);
               }});
    return true;
}

// {text, asks, files: [{name, bytes}]}
val split(const val& file, const std::string& stem, const std::string& answers) {
    const web::SplitResult result = web::split(bytes_of(file), stem, answers);
    val files = val::array();
    for (const web::SplitFile& out : result.files) {
        val entry = val::object();
        entry.set("name", out.name);
        entry.set("bytes", array_of(out.bytes));
        files.call<void>("push", entry);
    }
    val answer = val::object();
    answer.set("text", result.text);
    answer.set("asks", result.asks);
    answer.set("files", files);
    return answer;
}

// "reelview 1.0.0": the maker reelview's PNG files name.
std::string software() {
    return std::string("reelview ") + REEL_VERSION;
}

}  // namespace

EMSCRIPTEN_BINDINGS(reel) {
    emscripten::function("report", &report);
    emscripten::function("show", &show);
    emscripten::function("split", &split);
    emscripten::function("software", &software);
}
