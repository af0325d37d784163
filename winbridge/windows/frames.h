/* The bridge's frames on the Windows side: a 4-byte little-endian length,
 * then the frame (a type letter and its fields). Numbers are little-endian,
 * a text is a 2-byte length and UTF-8 bytes. The Linux side reads and writes
 * the same layout (winbridge/frames.h). */
#pragma once
#include <stdint.h>
#include <string.h>

enum { FRAME_MAX = 65536 };

typedef struct {
    unsigned char data[FRAME_MAX];
    size_t size;
} frame_out;

typedef struct {
    const unsigned char *at, *end;
    int bad;
} frame_in;

static void put_bytes(frame_out *f, const void *p, size_t n)
{
    if (f->size + n > FRAME_MAX)
        n = 0;   /* a frame never outgrows its bound */
    memcpy(f->data + f->size, p, n);
    f->size += n;
}
static void put_u8(frame_out *f, unsigned v) { unsigned char b = (unsigned char)v; put_bytes(f, &b, 1); }
static void put_number(frame_out *f, uint64_t v, int bytes) /* little-endian */
{
    unsigned char b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = (unsigned char)(v >> (8 * i));
    put_bytes(f, b, (size_t)bytes);
}
static void put_u32(frame_out *f, uint32_t v) { put_number(f, v, 4); }
static void put_u64(frame_out *f, uint64_t v) { put_number(f, v, 8); }
static void put_text(frame_out *f, const char *s)
{
    size_t n = strlen(s);
    if (n > 1024)
        n = 1024;
    put_u8(f, n & 0xff);
    put_u8(f, n >> 8);
    put_bytes(f, s, n);
}
static void frame_start(frame_out *f, char type)
{
    f->size = 4;   /* the length, filled in by frame_finish */
    put_u8(f, (unsigned char)type);
}
static void frame_finish(frame_out *f)
{
    const uint32_t n = (uint32_t)(f->size - 4);
    for (int i = 0; i < 4; ++i)
        f->data[i] = (unsigned char)(n >> (8 * i));
}

static int take(frame_in *f, size_t n)
{
    if (f->bad || (size_t)(f->end - f->at) < n) {
        f->bad = 1;
        return 0;
    }
    return 1;
}
static unsigned get_u8(frame_in *f)
{
    if (!take(f, 1))
        return 0;
    return *f->at++;
}
static uint64_t get_number(frame_in *f, int bytes) /* little-endian */
{
    uint64_t v = 0;
    if (!take(f, (size_t)bytes))
        return 0;
    for (int i = 0; i < bytes; ++i)
        v |= (uint64_t)f->at[i] << (8 * i);
    f->at += bytes;
    return v;
}
static uint32_t get_u32(frame_in *f) { return (uint32_t)get_number(f, 4); }
static uint64_t get_u64(frame_in *f) { return get_number(f, 8); }
/* Copies a text into out (cut to size - 1, always ended). */
static void get_text(frame_in *f, char *out, size_t size)
{
    const unsigned lo = get_u8(f), hi = get_u8(f);
    const size_t n = lo | (hi << 8);
    out[0] = 0;
    if (!take(f, n))
        return;
    const size_t kept = n < size ? n : size - 1;
    memcpy(out, f->at, kept);
    out[kept] = 0;
    f->at += n;
}
