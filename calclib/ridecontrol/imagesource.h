#pragma once

// A picture for the operator's viewers, fetched from a camera server on the
// car: its bytes (an image file that the viewer decodes), the name it is
// saved under, the texts shown around it and whether a measuring ruler is
// drawn over it. A source fetches when it is made and, where it can step,
// on every step; the fetch runs in the caller's thread and is bounded by a
// time-out, so a hanging server costs the window a few seconds, never more.
//
// Neither source is bound to a ride's stored data: the index operations
// report and change nothing.
//
// Threads: a source is used from one thread (the window's).

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

class VImageSource {
public:
    virtual ~VImageSource();

    // Bytes of the current picture; 0 before a successful fetch.
    virtual uint64_t GetSize() const = 0;
    // Copies the first n bytes of the picture into the buffer and returns
    // the stream, whose state tells whether n bytes were there.
    virtual std::istream& Read(char* buffer, size_t n) = 0;
    // The stream holding the current picture.
    virtual std::istream& GetStream() = 0;
    // The default file name when the picture is saved.
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetCoordText() const = 0;
    virtual std::wstring GetFrameText() const = 0;
    virtual std::wstring GetDateText() const = 0;
    virtual std::wstring GetWayText() const = 0;
    virtual std::wstring GetCaption() const = 0;
    // Whether the viewer draws a ruler over the picture, at what scale, and
    // whether the camera is mounted horizontally.
    virtual bool HasRuler() const = 0;
    virtual double GetRulerScale() const = 0;
    virtual bool IsHorizontal() const = 0;
    // A step back or forward, fetching again.
    virtual void Previous() = 0;
    virtual void Next() = 0;
    // A single-picture viewer was closed with OK.
    virtual void Accept() = 0;
    // The index of the shown measurement in a ride's data; -1 for none.
    virtual int64_t GetIndex() const = 0;
    virtual void SetIndex(int64_t index) = 0;
};
