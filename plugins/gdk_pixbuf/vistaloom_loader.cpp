// The gdk-pixbuf loader of capture and picture files, through which eog,
// gThumb, GTK's file choosers and gdk-pixbuf-thumbnailer open them. Each
// picture comes with square pixels, as reelview --png --square-pixels
// writes it, since these viewers take every pixel as square. A capture
// file's pictures are the frames of an animation that shows each for a
// few seconds, its first picture the still image; a file of one picture
// is a plain image.
//
// The loader reads nothing but the bytes it is handed, which keeps it
// inside the thumbnailer sandbox.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vistaloom/vistaloom.h"

namespace {

// Frames a second of a capture's animation: each picture for two seconds.
constexpr float FRAME_RATE = 0.5F;

struct LoadContext {
    GdkPixbufModuleSizeFunc size;
    GdkPixbufModulePreparedFunc prepared;
    GdkPixbufModuleUpdatedFunc updated;
    gpointer user_data;
    GByteArray* bytes;
};

void set_error(GError** error, const char* text) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, text);
}

// The screen in RGB, each index looked up in the palette.
GdkPixbuf* rgb_pixbuf(const VlScreen& screen) {
    const auto width = static_cast<int>(screen.width);
    const auto height = static_cast<int>(screen.height);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (pixbuf == nullptr) {
        return nullptr;
    }
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        guchar* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint8_t* indices = screen.pixels + static_cast<std::size_t>(y) * screen.width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* colour = screen.palette + 3 * std::size_t{indices[x]};
            row[3 * x] = colour[0];
            row[3 * x + 1] = colour[1];
            row[3 * x + 2] = colour[2];
        }
    }
    return pixbuf;
}

// The pictures the display path shows on the default hardware, which
// shows every kind; none when the file holds none, with the reason in
// `error`.
std::vector<GdkPixbuf*> pictures_of(const guint8* data, std::size_t size, GError** error) {
    std::vector<GdkPixbuf*> pictures;
    VlError failure{};
    VlFile* file = nullptr;
    if (vl_open_memory(data, size, &file, &failure) != VL_OK) {
        set_error(error, failure.text);
        return pictures;
    }
    const std::size_t count = vl_record_count(file);
    for (std::size_t record = 0; record < count; ++record) {
        VlScreen* screen = nullptr;
        if (vl_screen_get(file, record, VL_HARDWARE_DEFAULT, VL_SQUARE_PIXELS, &screen, &failure) !=
            VL_OK) {
            // The run ended before this picture: the ones before it stand.
            break;
        }
        GdkPixbuf* pixbuf = rgb_pixbuf(*screen);
        vl_screen_free(screen);
        if (pixbuf == nullptr) {
            g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                                "not enough memory for the picture");
            break;
        }
        pictures.push_back(pixbuf);
    }
    vl_close(file);
    if (pictures.empty() && (error == nullptr || *error == nullptr)) {
        set_error(error, failure.text);
    }
    return pictures;
}

gpointer begin_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                    GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data,
                    GError** /*error*/) {
    auto* context = g_new0(LoadContext, 1);
    *context = {size_func, prepared_func, updated_func, user_data, g_byte_array_new()};
    return context;
}

gboolean load_increment(gpointer data, const guchar* buffer, guint size, GError** /*error*/) {
    auto* context = static_cast<LoadContext*>(data);
    g_byte_array_append(context->bytes, buffer, size);
    return TRUE;
}

gboolean stop_load(gpointer data, GError** error) {
    auto* context = static_cast<LoadContext*>(data);
    std::vector<GdkPixbuf*> pictures =
        pictures_of(context->bytes->data, context->bytes->len, error);
    g_byte_array_unref(context->bytes);
    const bool loaded = !pictures.empty();
    if (loaded) {
        GdkPixbuf* first = pictures.front();
        int width = gdk_pixbuf_get_width(first);
        int height = gdk_pixbuf_get_height(first);
        if (context->size != nullptr) {
            context->size(&width, &height, context->user_data);
        }
        GdkPixbufSimpleAnim* animation = nullptr;
        if (pictures.size() > 1) {
            animation = gdk_pixbuf_simple_anim_new(gdk_pixbuf_get_width(first),
                                                   gdk_pixbuf_get_height(first), FRAME_RATE);
            gdk_pixbuf_simple_anim_set_loop(animation, TRUE);
            for (GdkPixbuf* picture : pictures) {
                gdk_pixbuf_simple_anim_add_frame(animation, picture);
            }
        }
        if (context->prepared != nullptr) {
            context->prepared(first,
                              animation != nullptr ? GDK_PIXBUF_ANIMATION(animation) : nullptr,
                              context->user_data);
        }
        if (context->updated != nullptr) {
            context->updated(first, 0, 0, gdk_pixbuf_get_width(first), gdk_pixbuf_get_height(first),
                             context->user_data);
        }
        if (animation != nullptr) {
            g_object_unref(animation);
        }
    }
    for (GdkPixbuf* picture : pictures) {
        g_object_unref(picture);
    }
    g_free(context);
    return loaded ? TRUE : FALSE;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = begin_load;
    module->stop_load = stop_load;
    module->load_increment = load_increment;
}

void fill_info(GdkPixbufFormat* info) {
    // Byte 0 of a record is not used; bytes 1 and 2 are the kind of record.
    static GdkPixbufModulePattern signatures[] = {
        {const_cast<char*>("x\x84\xC1"), const_cast<char*>("*  "), 80},
        {const_cast<char*>("x\x85\xC1"), const_cast<char*>("*  "), 80},
        {const_cast<char*>("x\x86\xC1"), const_cast<char*>("*  "), 80},
        {nullptr, nullptr, 0},
    };
    static const gchar* mime_types[] = {"image/x-vistaloom-capture", "image/x-vistaloom-picture",
                                        nullptr};
    static const gchar* extensions[] = {"cap", "pic", nullptr};
    info->name = const_cast<gchar*>("vistaloom");
    info->signature = signatures;
    info->description = const_cast<gchar*>("Vistaloom Live! capture and picture files");
    info->mime_types = const_cast<gchar**>(mime_types);
    info->extensions = const_cast<gchar**>(extensions);
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
    info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
