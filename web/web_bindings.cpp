// The page's way into the runs of web_runs.hpp: file bytes in from a
// Uint8Array, text back as strings, pictures as ImageData-ready RGBA arrays.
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

val array_of(const web::Bytes& bytes, const char* type) {
    return val::global(type).new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

std::string report(const val& file) {
    return web::report(bytes_of(file));
}

// Calls on_text(text) and on_picture(width, height, rgba) as the run goes;
// false when `hardware` names no machine that shows pictures.
bool show(const val& file, const std::string& hardware, const val& on_text, const val& on_picture) {
    const auto profile = platform::sim::find_profile(hardware);
    if (!profile || *profile == platform::sim::PcProfile::MONO) {
        return false;
    }
    web::show(bytes_of(file), *profile,
              {[&](const std::string& text) { on_text(text); },
               [&](const platform::sim::ScreenImage& screen) {
                   on_picture(screen.width, screen.height,
                              array_of(web::screen_rgba(screen), "Uint8ClampedArray"));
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
        entry.set("bytes", array_of(out.bytes, "Uint8Array"));
        files.call<void>("push", entry);
    }
    val answer = val::object();
    answer.set("text", result.text);
    answer.set("asks", result.asks);
    answer.set("files", files);
    return answer;
}

}  // namespace

EMSCRIPTEN_BINDINGS(reel) {
    emscripten::function("report", &report);
    emscripten::function("show", &show);
    emscripten::function("split", &split);
}
