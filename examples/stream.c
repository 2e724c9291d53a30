/* Streams depth, colour and IR through the pipeline for a while, showing each stream's frame rate
 * and the frame sets' latency on one status line, then writes the last depth frame colour-mapped
 * (depth.ppm) and the last colour frame (color.ppm). Usage: stream [seconds] [output directory] */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <kavrix/KavrixSDK.h>

#include "failed.h"

/* One stream of the frame sets: how to take its frame from a set, and what came of it. */
typedef struct {
    const char* name;
    kx_sensor_type sensor;
    kx_frame* (*member)(kx_frame* frame_set, kx_error** error);
    bool enabled;
    /* The indexes mean something only once frames is above 0. */
    uint64_t frames, first_index, last_index, out_of_order;
    /* Value of frames when the status line was last printed; 15 more frames after 0.5 seconds make
       30 fps. */
    uint64_t frames_at_last_status;
} stream_stats;

static double now_seconds(void) {
    /* Monotonic, so setting the system clock does not disturb the run time or the rates; only
       differences of these values mean anything. */
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + now.tv_nsec / 1e9;
}

/* The host clock of the frames' system time stamps, in milliseconds. */
static uint64_t host_milliseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    /* Widened before multiplying, so that a 32-bit time_t cannot overflow. Part milliseconds are
       cut off: 1999999 ns give 1. */
    return (uint64_t)now.tv_sec * 1000 + (uint64_t)now.tv_nsec / 1000000;
}

/* Enables the first profile the camera offers for the stream; false when it has none. */
static bool enable_first_profile(kx_pipeline* pipeline, kx_config* config, stream_stats* stream) {
    kx_error* error = NULL;
    uint32_t count = 0;
    kx_stream_profile** profiles = kx_pipeline_get_stream_profiles(pipeline, stream->sensor, &count, &error);
    /* An error and an empty list both mean that the stream is left out; failed() runs first so
       that an error is printed and freed. */
    if (failed(&error) || count == 0) {
        kx_delete_stream_profiles(profiles, count, NULL);
        return false;
    }
    printf("%-6s %ux%u at %u fps, format %d\n", stream->name, (unsigned)kx_stream_profile_width(profiles[0], &error),
           (unsigned)kx_stream_profile_height(profiles[0], &error),
           (unsigned)kx_stream_profile_fps(profiles[0], &error), (int)kx_stream_profile_format(profiles[0], &error));
    kx_config_enable_stream(config, profiles[0], &error);
    kx_delete_stream_profiles(profiles, count, NULL);
    /* Also covers the getters printed above, so a failure there counts as not enabled. */
    return !failed(&error);
}

/* Counts the set's frame of the stream; keeps it in *last when last is not NULL. */
static void take_member(stream_stats* stream, kx_frame* frame_set, kx_frame** last, uint64_t* newest_arrival) {
    kx_frame* frame = stream->member(frame_set, NULL);
    if (frame == NULL) {
        return;
    }
    uint64_t index = kx_frame_index(frame, NULL);
    /* A frame with the same index as the one before is taken for the same frame and counted once;
       a lower index is counted but noted as out of order. Indexes 4, 4, 6, 5 give three frames,
       one out of order. */
    if (stream->frames == 0 || index != stream->last_index) {
        if (stream->frames == 0) {
            stream->first_index = index;
        } else if (index < stream->last_index) {
            ++stream->out_of_order;
        }
        ++stream->frames;
        stream->last_index = index;
    }
    uint64_t arrival = kx_frame_system_time_stamp(frame, NULL);
    /* Across the calls for one set this leaves the latest arrival; the caller starts it at 0. */
    if (arrival > *newest_arrival) {
        *newest_arrival = arrival;
    }
    if (last != NULL) {
        /* The new frame now belongs to *last, so the one kept before it is deleted; main() deletes
           the final one. */
        kx_delete_frame(*last, NULL);
        *last = frame;
    } else {
        kx_delete_frame(frame, NULL);
    }
}

static void print_status(stream_stats* streams, int count, double interval, double latency_ms) {
    printf("\r");
    for (int i = 0; i < count; ++i) {
        if (streams[i].enabled) {
            printf("%s %5.1f fps  ", streams[i].name,
                   (streams[i].frames - streams[i].frames_at_last_status) / interval);
            streams[i].frames_at_last_status = streams[i].frames;
        }
    }
    printf("latency %5.1f ms ", latency_ms);
    fflush(stdout);
}

/* Depth in millimetres as colours from blue (near) to red (far); no depth is black. */
static void depth_colour(uint16_t value, uint16_t nearest, uint16_t farthest, unsigned char* rgb) {
    /* farthest equals nearest when the image has a single depth value; without this check the
       division below would be by zero. Such an image comes out black. */
    if (value == 0 || farthest <= nearest) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    /* t runs from 0 at nearest to 1 at farthest; blue fades into green up to 0.5, then green into
       red. With 500 to 4500, a value of 1500 gives t 0.25 and the colour 0, 127, 127, while 2500
       gives pure green. */
    float t = (float)(value - nearest) / (float)(farthest - nearest);
    rgb[0] = (unsigned char)(255 * (t < 0.5f ? 0 : 2 * t - 1));
    rgb[1] = (unsigned char)(255 * (t < 0.5f ? 2 * t : 2 - 2 * t));
    rgb[2] = (unsigned char)(255 * (t < 0.5f ? 1 - 2 * t : 0));
}

/* A binary PPM of packed RGB pixels. */
static bool write_ppm(const char* directory, const char* name, const unsigned char* rgb, uint32_t width,
                      uint32_t height) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", directory, name);
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        perror(path);
        return false;
    }
    fprintf(file, "P6\n%u %u\n255\n", (unsigned)width, (unsigned)height);
    /* Elements of three bytes, so fwrite() returns whole pixels; size_t keeps the product from
       being computed in 32 bits where size_t is wider. */
    bool ok = fwrite(rgb, 3, (size_t)width * height, file) == (size_t)width * height;
    /* fclose() comes first so the file is closed even after a failed write; it can also fail
       itself when it writes out the buffer. */
    ok = fclose(file) == 0 && ok;
    printf("wrote %s (%ux%u)\n", path, (unsigned)width, (unsigned)height);
    return ok;
}

static bool write_depth(const char* directory, kx_frame* depth) {
    const uint16_t* values = kx_frame_data(depth, NULL);
    uint32_t width = kx_frame_width(depth, NULL), height = kx_frame_height(depth, NULL);
    size_t pixels = (size_t)width * height;
    /* The loops below read two bytes per pixel, so a shorter buffer is turned away first. */
    if (kx_frame_format(depth, NULL) != KX_FORMAT_Y16 || kx_frame_data_size(depth, NULL) < pixels * 2) {
        fprintf(stderr, "the depth frame holds no 16-bit image\n");
        return false;
    }
    /* Start from the far ends so that the first depth sets both. Zeros are left out of nearest, as
       they mean no depth and would otherwise stretch the colour range. */
    uint16_t nearest = UINT16_MAX, farthest = 0;
    for (size_t i = 0; i < pixels; ++i) {
        if (values[i] != 0 && values[i] < nearest) {
            nearest = values[i];
        }
        if (values[i] > farthest) {
            farthest = values[i];
        }
    }
    unsigned char* rgb = malloc(pixels * 3);
    if (rgb == NULL) {
        return false;
    }
    for (size_t i = 0; i < pixels; ++i) {
        depth_colour(values[i], nearest, farthest, rgb + 3 * i);
    }
    bool ok = write_ppm(directory, "depth.ppm", rgb, width, height);
    free(rgb);
    return ok;
}

/* The colour frame as RGB through the SDK's format-conversion filter. */
static bool write_colour(const char* directory, kx_pipeline* pipeline, kx_frame* colour) {
    kx_error* error = NULL;
    kx_format format = kx_frame_format(colour, NULL);
    kx_frame* rgb = NULL;
    if (format == KX_FORMAT_RGB888) {
        /* The frame is used as it is and still belongs to the caller, which is why the deletion
           below is skipped for it. */
        rgb = colour;
    } else if (format == KX_FORMAT_YUYV || format == KX_FORMAT_YUY2 || format == KX_FORMAT_MJPG) {
        kx_filter* filter = kx_pipeline_create_format_convert_filter(pipeline, &error);
        kx_format_convert_filter_set_format(
            filter, format == KX_FORMAT_MJPG ? KX_CONVERT_MJPG_TO_RGB888 : KX_CONVERT_YUYV_TO_RGB888, &error);
        rgb = kx_filter_process(filter, colour, &error);
        kx_pipeline_delete_format_convert_filter(pipeline, filter, NULL);
    }
    /* A format that none of the branches takes gets here with no error but rgb still NULL. */
    if (failed(&error) || rgb == NULL) {
        fprintf(stderr, "the colour frame (format %d) could not be converted to RGB\n", (int)format);
        return false;
    }
    uint32_t width = kx_frame_width(rgb, NULL), height = kx_frame_height(rgb, NULL);
    bool ok = kx_frame_data_size(rgb, NULL) >= (size_t)width * height * 3 &&
              write_ppm(directory, "color.ppm", kx_frame_data(rgb, NULL), width, height);
    if (rgb != colour) {
        kx_delete_frame(rgb, NULL);
    }
    return ok;
}

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    const char* directory = argc > 2 ? argv[2] : ".";
    /* The main loop addresses the entries by position: 0 is depth, 1 colour and 2 IR. */
    stream_stats streams[] = {
        {"depth", KX_SENSOR_DEPTH, kx_frame_set_depth_frame, false, 0, 0, 0, 0, 0},
        {"colour", KX_SENSOR_COLOR, kx_frame_set_color_frame, false, 0, 0, 0, 0, 0},
        {"IR", KX_SENSOR_IR, kx_frame_set_ir_frame, false, 0, 0, 0, 0, 0},
    };
    const int stream_count = (int)(sizeof streams / sizeof streams[0]);
    kx_error* error = NULL;

    kx_context* context = kx_create_context(&error);
    if (failed(&error)) {
        return EXIT_FAILURE;
    }
    /* The SDK keeps its log in Log/; the console shows the status line. */
    kx_set_logger_to_console(context, KX_LOG_SEVERITY_NONE, NULL);
    kx_pipeline* pipeline = kx_create_pipeline(&error);
    if (failed(&error)) {
        kx_delete_context(context, NULL);
        return EXIT_FAILURE;
    }
    kx_config* config = kx_create_config(&error);
    for (int i = 0; i < stream_count; ++i) {
        streams[i].enabled = enable_first_profile(pipeline, config, &streams[i]);
    }
    kx_pipeline_start_with_config(pipeline, config, &error);
    /* After a failed start the loop is skipped, but the cleanup at the end still runs. */
    bool ok = !failed(&error);

    kx_frame* last_depth = NULL;
    kx_frame* last_colour = NULL;
    uint64_t sets = 0;
    double latency_sum = 0;
    unsigned latency_count = 0;
    double start = now_seconds(), last_status = start;
    while (ok && now_seconds() - start < seconds) {
        /* Waits at most 100 ms, so the loop looks at the time again even when no set arrives. */
        kx_frame* frame_set = kx_pipeline_wait_for_frames(pipeline, 100, &error);
        if (failed(&error)) {
            ok = false;
        }
        if (frame_set == NULL) {
            continue;
        }
        ++sets;
        uint64_t newest_arrival = 0;
        take_member(&streams[0], frame_set, &last_depth, &newest_arrival);
        take_member(&streams[1], frame_set, &last_colour, &newest_arrival);
        take_member(&streams[2], frame_set, NULL, &newest_arrival);
        kx_delete_frame_set(frame_set, NULL);
        if (newest_arrival != 0) {
            /* Counted from the newest frame, so the wait for the set's other frames is not part of
               it. */
            latency_sum += (double)(host_milliseconds() - newest_arrival);
            ++latency_count;
        }
        /* At most about twice a second. The average covers the sets since the last line, so its
           sum and count start again. */
        if (now_seconds() - last_status >= 0.5) {
            print_status(streams, stream_count, now_seconds() - last_status,
                         latency_count ? latency_sum / latency_count : 0);
            last_status = now_seconds();
            latency_sum = 0;
            latency_count = 0;
        }
    }
    /* Also reached after a failed start; a failure here is printed but leaves ok as it is. */
    kx_pipeline_stop(pipeline, &error);
    failed(&error);

    printf("\n%llu frame sets\n", (unsigned long long)sets);
    for (int i = 0; i < stream_count; ++i) {
        if (streams[i].frames > 0) {
            printf("%-6s %llu frames, index %llu to %llu", streams[i].name, (unsigned long long)streams[i].frames,
                   (unsigned long long)streams[i].first_index, (unsigned long long)streams[i].last_index);
            if (streams[i].out_of_order > 0) {
                printf(", %llu out of order", (unsigned long long)streams[i].out_of_order);
            }
            printf("\n");
        }
    }
    if (last_depth != NULL) {
        /* The writer stands before the && so that the image is written even if something failed
           earlier. */
        ok = write_depth(directory, last_depth) && ok;
    }
    if (last_colour != NULL) {
        ok = write_colour(directory, pipeline, last_colour) && ok;
    }
    /* A run without a single frame set counts as failed. */
    ok = ok && sets > 0;
    kx_delete_frame(last_depth, NULL);
    kx_delete_frame(last_colour, NULL);
    kx_delete_config(config, NULL);
    kx_delete_pipeline(pipeline, NULL);
    kx_delete_context(context, NULL);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
