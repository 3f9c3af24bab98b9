/* SPDX-License-Identifier: MIT */
/*
 * libvistaloom: the pictures of Vistaloom Live! capture and picture files,
 * each as the DOS display path puts it on the screen of a simulated PC of
 * the time. The same code shows them in reelview, in the web edition and in
 * the desktop's image loaders.
 *
 * A file is opened from a path, a descriptor or bytes in memory and read
 * whole; its records are the pictures the display path comes to. Every
 * call reports failure as a status and, where the caller passes a VlError,
 * a text saying what went wrong; nothing exits or throws. A VlFile is used
 * by one thread at a time; different files may be used on different
 * threads.
 */
#ifndef VISTALOOM_VISTALOOM_H
#define VISTALOOM_VISTALOOM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VL_API __attribute__((visibility("default")))
#else
#define VL_API
#endif

typedef enum VlStatus {
    VL_OK = 0,
    /* A null pointer, an unknown hardware or a record past the count. */
    VL_ERROR_ARGUMENT = 1,
    VL_ERROR_NO_MEMORY = 2,
    /* The file could not be opened or read. */
    VL_ERROR_READ = 3,
    /* Larger than a DOS file can be (4 GiB). */
    VL_ERROR_TOO_LARGE = 4,
    /* The display path shows no picture of this file; the text is its
       message, such as "Cannot display this picture format". */
    VL_ERROR_FORMAT = 5,
    /* The display path does not show this record: the hardware cannot (the
       text is the refusal the program prints), or the run ended before it
       with the error in the text. */
    VL_ERROR_NOT_SHOWN = 6
} VlStatus;

/* The simulated PCs, as reelview's --hardware names them. */
typedef enum VlHardware {
    VL_HARDWARE_VGA = 0,
    VL_HARDWARE_EGA = 1,
    VL_HARDWARE_ATI = 2,
    VL_HARDWARE_GENOA = 3,
    VL_HARDWARE_HIRES = 4,
    VL_HARDWARE_CGA = 5
} VlHardware;

/* The hardware reelview shows on unless told otherwise; it shows every
   kind of picture. */
#define VL_HARDWARE_DEFAULT VL_HARDWARE_ATI

#define VL_ERROR_TEXT_SIZE 256

/* What went wrong: the status again and a UTF-8 text, cut to fit. */
typedef struct VlError {
    VlStatus status;
    char text[VL_ERROR_TEXT_SIZE];
} VlError;

typedef struct VlFile VlFile;

typedef struct VlScreen {
    uint32_t width;
    uint32_t height;
    /* width * height colour indices, line by line. */
    const uint8_t* pixels;
    /* 16 or 256. */
    uint32_t colour_count;
    /* colour_count red, green, blue triples of 8 bits: the colours the
       screen shows through its palette registers and DAC. */
    const uint8_t* palette;
    /* The shape of the area the whole screen fills on the monitor: 4 by 3,
       so that a 640x350 screen's pixels are taller than wide. */
    uint32_t aspect_across;
    uint32_t aspect_down;
    /* Where the record starts in the file, in bytes. */
    uint32_t record_offset;
} VlScreen;

/* Flags of vl_screen_get. */
enum {
    /* Lines repeated to 640x480 or 320x240 (nearest line, no colour mixed),
       as reelview --png --square-pixels writes them, for viewers that take
       every pixel as square. */
    VL_SQUARE_PIXELS = 1
};

/* "1.0.0". */
VL_API const char* vl_version(void);
/* A fixed English text for a status. */
VL_API const char* vl_status_text(VlStatus status);
/* "vga", "ega", "ati", "genoa", "hires", "cga"; NULL for no such. */
VL_API const char* vl_hardware_name(VlHardware hardware);
VL_API VlStatus vl_hardware_from_name(const char* name, VlHardware* hardware);

VL_API VlStatus vl_open_path(const char* path, VlFile** file, VlError* error);
/* Reads `fd` from where it stands to its end; the descriptor stays open
   and the caller's. */
VL_API VlStatus vl_open_fd(int fd, VlFile** file, VlError* error);
/* Copies the bytes; the caller's buffer is free again on return. */
VL_API VlStatus vl_open_memory(const void* data, size_t size, VlFile** file, VlError* error);
VL_API void vl_close(VlFile* file);

/* The records the display path comes to, each a picture shown or refused:
   1 for a picture file, at least 1 for any file that opened. */
VL_API size_t vl_record_count(const VlFile* file);

/* The screen of record `record` (from 0) on `hardware`. Pictures are taken
   in order by running the display path from the start of the file, so
   going on to the next record is cheap and going back runs it again. The
   screen is the caller's until vl_screen_free. */
VL_API VlStatus vl_screen_get(VlFile* file, size_t record, VlHardware hardware, unsigned flags,
                              VlScreen** screen, VlError* error);
VL_API void vl_screen_free(VlScreen* screen);

#ifdef __cplusplus
}
#endif

#endif
