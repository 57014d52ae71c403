#pragma once

// The longitudinal profile of a ride (PROFILE): the height of the track at
// every point, in centimetres, integrated from the gradient (or the pitch)
// and then tied to absolute heights by the GPS altitude, the GNSS labels and
// the profile reference labels of the a-priori data; last, when asked, it
// follows the lower rail. Its description tells how it was tied.
//
// Errors: the calculators return false and leave their status text; they
// throw nothing for missing or short inputs.

#include <cstdint>
#include <string>

#include "vztlib/parameters.h"

class VAprinfo;
class VCalcOptions;

class VProfile : public VParameter {
public:
    // The comment texts.
    static constexpr const wchar_t* kNotBound = L"Профиль не привязан к опорным точкам.";
    static constexpr const wchar_t* kBoundGps = L"Профиль рассчитан с учетом данных GPS.";
    static constexpr const wchar_t* kBoundGnss = L"Профиль рассчитан с учетом данных ГНСС из БПД.";
    static constexpr const wchar_t* kBoundReferences = L"Профиль рассчитан с учетом опорных отметок.";

    // How the profile was tied (empty until it is computed).
    std::wstring GetDescription() const override { return comment_; }

    // The loader of PROFILE: integrates, ties to the references, takes off
    // half the cross level for "по нижней нити" when LEVEL is loaded.
    // directionFactor: the ride's sign factor times its movement direction.
    // True at once when already loaded.
    bool Calculate(const VParameter& gradient, const VAbsCoordData& coord, const VAprinfo& aprinfo,
                   const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch, const VParameter& level,
                   double directionFactor, const VCalcOptions& options);

    // The height from the gradient (‰, trapezoid rule) or, with USE_TANGAGE
    // "Да" and the pitch loaded, from the pitch (rad) times the direction
    // factor; the first point is 0. "Необходимый параметр не загружен" when
    // the coordinates are missing or the path taken has no (or too short an)
    // input: the gradient path never reads a gradient that is not loaded.
    bool Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& coord,
                   double directionFactor, const VCalcOptions& options);

    // The three corrections in turn (each when its option is "Да" and its
    // data are there); the comment names the last one applied.
    void BindToReferences(const VAprinfo& aprinfo, const VAbsCoordData& coord,
                          const VTemplateParameter<double>& gpsAltitude, const VCalcOptions& options);

private:
    std::wstring comment_;
};

class VDataSet;

// The data set's loader of PROFILE (its inputs tried before): the profile
// of the data set from its gradient, coordinates, a-priori data, GPS
// altitude, pitch and cross level, with its calculation options.
bool LoadProfileOfDataSet(VDataSet& ds, int32_t code, uint16_t key, std::wstring& status);
