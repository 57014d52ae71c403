#pragma once

// The project data of a track repair held with the a-priori data of a way:
// what the way should look like after the repair, against which a ride on the
// repaired track is assessed.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"

struct VRepairProjectSpeed {
    VWayCoord begin;
    VWayCoord end;
    VSpeeds spd;
};

struct VRepairProjectCurve {
    VWayCoord begin;
    uint32_t endKm = 0;
    float endM = 0.0f;
    int32_t transition1 = 0;
    int32_t transition2 = 0;
    float level = 0.0f;
    float radius = 0.0f;
    int32_t number = 0;
    int32_t radiusCount = 0;
    int32_t orientation = 0;  // 1 right, -1 left
    float width = 0.0f;       // gauge norm
};

struct VRepairProjectLevelNorm {
    VWayCoord begin;
    VWayCoord end;
    int32_t norm = 0;
};

struct VRepairProjectKmMark {
    int64_t km = 0;
    int64_t degree2 = 0;
    int64_t degree3 = 0;
    int64_t degree4 = 0;
    int64_t points = 0;
    int64_t mark = 0;
    VSpeed speed;
};

struct VRepairProjectProfLabel {
    int32_t km = 0;
    float m = 0.0f;
    float value = 0.0f;
};

class VRepairProject {
public:
    std::wstring name;
    int64_t id = -1;  // repair in the database; -1 when no project is loaded
    std::wstring dirText;
    std::wstring wayText;
    std::wstring descrText;
    VWayRange range;
    std::wstring categoryBefore;
    std::wstring categoryAfter;
    int64_t extra = 0;
    std::wstring repairType;
    VTime startDate = Zero();
    VTime endDate = Zero();
    std::vector<VRepairProjectSpeed> speeds;
    std::vector<VRepairProjectCurve> curves;
    std::vector<VRepairProjectLevelNorm> levelNorms;
    std::vector<VRepairProjectKmMark> kmMarks;
    std::vector<VRepairProjectProfLabel> projectProfile;
    std::vector<VRepairProjectProfLabel> referenceProfile;

    explicit VRepairProject(int64_t id_) : id(id_) {}

    // The dates, bounds and type of the repair, three lines of HTML.
    std::wstring GetSummaryHtml() const;
    // The project as an HTML section (the way, summary, categories and id,
    // then its tables), or a whole page holding it.
    std::wstring ToHtml(bool wholePage) const;

private:
    static VTime Zero()
    {
        VTime t;
        t.Clear();
        return t;
    }
};
