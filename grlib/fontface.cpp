/*
 * Turns a family, slant and weight into a cairo font face, once per process for each combination.
 * CreateFontFace goes to a single FaceCache reached through Faces(). Under its mutex, Get looks up
 * the key; on a miss, Make asks fontconfig for the best installed match and wraps it as a cairo
 * FreeType face. If that yields nothing usable, Make falls back to cairo's toy "Arial" face. Faces
 * stay in the map until the cache's destructor releases them at exit, and the text helpers convert
 * wide strings to UTF-8 before each cairo call.
 */
#include "grlib/fontface.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include "baselib/encoding.h"

namespace {

using FaceKey = std::tuple<std::wstring, int, bool>;

// The faces of the process, released at exit.
class FaceCache {
public:
    ~FaceCache()
    {
        for (auto& entry : faces_)
            cairo_font_face_destroy(entry.second);
    }

    cairo_font_face_t* Get(const std::wstring& family, cairo_font_slant_t slant, bool bold)
    {
        // One lock covers both the lookup and the creation, so two threads asking for the same key
        // at once get the same pointer and Make runs only once.
        std::lock_guard<std::mutex> lock(mutex_);
        // The slant is stored as an int, and each triple is a separate entry: ("Arial", NORMAL,
        // true) and ("Arial", NORMAL, false) are two faces.
        const FaceKey key(family, static_cast<int>(slant), bold);
        auto it = faces_.find(key);
        if (it != faces_.end())
            return it->second;
        cairo_font_face_t* face = Make(family, slant, bold);
        faces_.emplace(key, face);
        return face;
    }

private:
    static int FontconfigSlant(cairo_font_slant_t slant)
    {
        switch (slant) {
        case CAIRO_FONT_SLANT_ITALIC:
            return FC_SLANT_ITALIC;
        case CAIRO_FONT_SLANT_OBLIQUE:
            return FC_SLANT_OBLIQUE;
        default:
            return FC_SLANT_ROMAN;
        }
    }

    static cairo_font_face_t* FromFontconfig(const std::wstring& family, cairo_font_slant_t slant, bool bold)
    {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr)
            return nullptr;
        const std::string name = WStringToUtf8(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        // The OpenType weights 700 and 400 are mapped onto fontconfig's own weight scale.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(bold ? 700 : 400));
        FcPatternAddInteger(pattern, FC_SLANT, FontconfigSlant(slant));
        // Only outline fonts may match, so bitmap fonts are left out.
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        cairo_font_face_t* face = nullptr;
        // Configuration and default substitutions must run before FcFontMatch; otherwise the match
        // would ignore aliases and defaults.
        if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                face = cairo_ft_font_face_create_for_pattern(match);
                // cairo keeps its own copy of the pattern, so the matched pattern can be destroyed
                // here.
                FcPatternDestroy(match);
            }
        }
        FcPatternDestroy(pattern);
        // A face in an error state is released and treated as no result, so Make falls back.
        if (face != nullptr && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            face = nullptr;
        }
        return face;
    }

    static cairo_font_face_t* Make(const std::wstring& family, cairo_font_slant_t slant, bool bold)
    {
        if (cairo_font_face_t* face = FromFontconfig(family, slant, bold))
            return face;
        // The fallback uses "Arial" whatever family was asked for; only slant and weight carry
        // over.
        return cairo_toy_font_face_create("Arial", slant, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }

    std::mutex mutex_;
    std::map<FaceKey, cairo_font_face_t*> faces_;
};

FaceCache& Faces()
{
    // Constructed on the first call, thread-safely, and destroyed after main returns, taking every
    // cached face with it.
    static FaceCache cache;
    return cache;
}

}  // namespace

cairo_font_face_t* CreateFontFace(const std::wstring& family, cairo_font_slant_t slant, bool bold)
{
    return Faces().Get(family, slant, bold);
}

void SetFont(cairo_t* context, cairo_font_face_t* face, double size)
{
    cairo_set_font_face(context, face);
    cairo_set_font_size(context, size);
}

void ShowText(cairo_t* context, const std::wstring& text)
{
    cairo_show_text(context, WStringToUtf8(text).c_str());
}

void ShowText(cairo_t* context, const wchar_t* text)
{
    ShowText(context, std::wstring(text != nullptr ? text : L""));
}

void ShowTextUpward(cairo_t* context, double x, double y, const std::wstring& text)
{
    cairo_move_to(context, x, y);
    cairo_save(context);
    // -π/2 turns the x axis upward in cairo's y-down space. The move comes before the rotation, so
    // (x, y) is in unrotated coordinates, and the restore drops the rotation afterwards.
    cairo_rotate(context, -M_PI / 2);
    ShowText(context, text);
    cairo_restore(context);
}

void GetTextExtents(cairo_t* context, const std::wstring& text, cairo_text_extents_t* extents)
{
    cairo_text_extents(context, WStringToUtf8(text).c_str(), extents);
}
