// The Python module over the library's C++ interface: vistaloom.File opens
// a capture or picture file, and each record's screen comes as the display
// path puts it on the simulated PC: indices, palette and the display aspect,
// pixels as they are (not squared unless asked).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "vistaloom/vistaloom.hpp"

namespace py = pybind11;

namespace {

// A name the library refuses becomes Python's ValueError, not the module's own Error, since the
// fault lies in the argument and not in the file.
VlHardware hardware_named(const std::string& name) {
    VlHardware hardware{};
    if (vl_hardware_from_name(name.c_str(), &hardware) != VL_OK) {
        throw py::value_error("unknown hardware '" + name +
                              "' (choose vga, ega, ati, genoa, hires, cga)");
    }
    return hardware;
}

// The length is passed along with the pointer, so zero bytes, such as pixels of colour 0, do not
// end the data early.
py::bytes bytes_of(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// A screen as Python sees it: plain values, the bytes copied once.
struct PyScreen {
    int width;
    int height;
    py::bytes pixels;
    int colour_count;
    py::bytes palette;
    py::tuple display_aspect;
    std::uint32_t record_offset;
    std::string mode;
};

// Takes plain values and copies out of the screen, so that the result does not depend on the C++
// object, a temporary in File.screen. The initialisers follow the member order of PyScreen; width
// and height are both int, so swapping them would still compile.
PyScreen python_screen(const vistaloom::Screen& screen) {
    return {screen.width(),
            screen.height(),
            bytes_of(screen.pixels()),
            screen.colour_count(),
            bytes_of(screen.palette()),
            py::make_tuple(screen.aspect_across(), screen.aspect_down()),
            screen.record_offset(),
            screen.mode()};
}

}  // namespace

// Python looks up the entry point by this name, so the built extension must be called _vistaloom
// too.
PYBIND11_MODULE(_vistaloom, module) {
    module.doc() = "Vistaloom Live! capture and picture files as the DOS display path shows them";
    module.attr("__version__") = vl_version();
    // These names are kept by hand here and again in the message of hardware_named, while
    // vl_hardware_from_name decides what is accepted; a change to the set touches both lists.
    module.attr("HARDWARE") = py::make_tuple("vga", "ega", "ati", "genoa", "hires", "cga");
    module.attr("DEFAULT_HARDWARE") = vl_hardware_name(VL_HARDWARE_DEFAULT);

    // Both exception types are static because the translator below is a lambda without captures,
    // as pybind11 takes a plain function pointer, and can reach only objects of static lifetime.
    static py::exception<vistaloom::Error> error(module, "Error");
    // Error is the base of NotShown, so a Python handler for Error catches both.
    static py::exception<vistaloom::Error> not_shown(module, "NotShown", error.ptr());
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the type pybind11 takes
    py::register_exception_translator([](std::exception_ptr thrown) {
        // Rethrowing lets the catch clause sort by type. An exception other than vistaloom::Error
        // leaves the lambda and pybind11 offers it to its other translators, which is how the
        // ValueError and IndexError raised in this module keep their Python types.
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const vistaloom::Error& failure) {
            (failure.status() == VL_ERROR_NOT_SHOWN ? not_shown : error)(failure.what());
        }
    });

    // No constructor is bound, so Python code gets a Screen only from File.screen. It is
    // registered before File so that the signature text of File.screen can show the Python name.
    py::class_<PyScreen>(module, "Screen", "One record's screen on the simulated PC.")
        .def_readonly("width", &PyScreen::width)
        .def_readonly("height", &PyScreen::height)
        .def_readonly("pixels", &PyScreen::pixels, "width * height colour indices, line by line")
        .def_readonly("colour_count", &PyScreen::colour_count)
        .def_readonly("palette", &PyScreen::palette, "colour_count RGB triples, 8 bits each")
        .def_readonly("display_aspect", &PyScreen::display_aspect,
                      "the shape of the area the whole screen fills: (4, 3)")
        .def_readonly("record_offset", &PyScreen::record_offset)
        .def_readonly("mode", &PyScreen::mode, "'640x350 16 colours'")
        .def("__repr__", [](const PyScreen& screen) {
            return "<vistaloom.Screen " + screen.mode + " at " +
                   std::to_string(screen.record_offset) + ">";
        });

    py::class_<vistaloom::File>(module, "File", "An open capture or picture file.")
        .def(py::init([](const std::string& path) { return vistaloom::File::open(path.c_str()); }),
             py::arg("path"))
        .def_static(
            "from_bytes",
            [](const py::bytes& data) {
                // The view borrows the buffer of the bytes object and is good only while `data`
                // lives.
                const std::string_view bytes = data;
                return vistaloom::File::open_memory(
                    {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
            },
            py::arg("data"))
        .def_static(
            "from_fd", [](int fd) { return vistaloom::File::open_fd(fd); }, py::arg("fd"))
        .def_property_readonly("record_count", &vistaloom::File::record_count)
        .def("__len__", &vistaloom::File::record_count)
        .def(
            "screen",
            [](vistaloom::File& file, std::size_t record, const std::string& hardware,
               bool square_pixels) {
                // With three records, 0 to 2 pass and 3 raises IndexError. A negative number does
                // not get this far: pybind11 refuses to convert it to the unsigned type.
                if (record >= file.record_count()) {
                    throw py::index_error("no record " + std::to_string(record));
                }
                return python_screen(file.screen(record, hardware_named(hardware),
                                                 square_pixels ? VL_SQUARE_PIXELS : 0));
            },
            py::arg("record"), py::arg("hardware") = vl_hardware_name(VL_HARDWARE_DEFAULT),
            py::arg("square_pixels") = false,
            "The screen of record `record` (from 0); raises NotShown with the program's "
            "message where the hardware refuses the picture.");
}
