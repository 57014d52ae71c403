#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "vztlib/datablock.h"

class VBaseDataFile;

// Corrupt flags of a parameter, one bit per element; true = corrupt. An
// empty set means that no element is corrupt.
class VParameterCorrupt {
public:
    VParameterCorrupt() = default;
    explicit VParameterCorrupt(uint64_t count) { Reset(count); }

    // count clear bits.
    void Reset(uint64_t count);
    uint64_t GetCount() const { return bits_; }
    bool Empty() const { return bits_ == 0; }
    // False for any index of an empty set; std::out_of_range past a non-empty one.
    bool Get(uint64_t index) const;
    // std::out_of_range past the end.
    void Set(uint64_t index, bool corrupt);

private:
    std::vector<uint32_t> words_;
    uint64_t bits_ = 0;
};

// Count and element access of the per-frame containers, with their load
// status.
template <class T>
class VParameterProto {
public:
    virtual ~VParameterProto() = default;
    virtual uint64_t GetCount() const = 0;
    // std::out_of_range at or past the count.
    virtual T& GetItem(uint64_t index) = 0;
    virtual const T& GetItem(uint64_t index) const = 0;

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }

protected:
    bool loaded_ = false;
    std::wstring status_ = VDataStatusText::NotLoaded;
};

// An array with one element per measurement frame, its tag and its shared
// corrupt flags. Instantiated for unsigned short, unsigned int, float and
// double; its blocks in the data file are read and written by Load and Save.
template <class T>
class VTemplateParameter : public VParameterProto<T> {
public:
    VTemplateParameter() : corrupt_(std::make_shared<VParameterCorrupt>()) {}
    ~VTemplateParameter() override = default;

    uint64_t GetCount() const override { return data_.size(); }
    T& GetItem(uint64_t index) override
    {
        if (index >= data_.size())
            throw std::out_of_range("VTemplateParameter::GetItem");
        return data_[index];
    }
    const T& GetItem(uint64_t index) const override
    {
        if (index >= data_.size())
            throw std::out_of_range("VTemplateParameter::GetItem");
        return data_[index];
    }

    // count elements equal to fill, clear corrupt flags; loaded.
    bool Create(uint64_t count, int32_t tag, T fill)
    {
        data_.clear();
        this->loaded_ = false;
        this->status_ = VDataStatusText::NotLoaded;
        data_.assign(count, fill);
        return FinishCreate(tag);
    }
    // The given elements, clear corrupt flags; loaded. A long array made
    // elsewhere is taken as it is rather than filled first and copied.
    bool Assign(std::vector<T> values, int32_t tag)
    {
        data_ = std::move(values);
        return FinishCreate(tag);
    }
    // Empties the array: not loaded, tag 0, no corrupt flags of its own (the
    // flags it shared stay with their other holders).
    void Unload()
    {
        data_.clear();
        data_.shrink_to_fit();
        corrupt_ = std::make_shared<VParameterCorrupt>();
        tag_ = 0;
        this->status_ = VDataStatusText::NotLoaded;
        this->loaded_ = false;
    }

    int32_t GetTag() const { return tag_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    const std::vector<T>& GetData() const { return data_; }

    bool GetCorrupt(uint64_t index) const { return corrupt_->Get(index); }
    void SetCorrupt(uint64_t index, bool corrupt) { corrupt_->Set(index, corrupt); }
    const std::shared_ptr<VParameterCorrupt>& GetCorruptFlags() const { return corrupt_; }

    // Reads the first block of the type; a loaded container reads nothing.
    bool Load(VBaseDataFile& file, int typeCode);
    // The same for 4-byte elements, sharing the given corrupt flags (which
    // are taken unchanged) with the other parameters loaded with them.
    bool Load(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>& flags)
        requires(sizeof(T) == 4);
    // Writes the array as the block of the type, in place of the older one.
    bool Save(VBaseDataFile& file, int typeCode) const;

protected:
    bool LoadRecords(VBaseDataFile& file, int typeCode, bool requireRecords);
    bool FinishCreate(int32_t tag)
    {
        tag_ = tag;
        corrupt_->Reset(data_.size());
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
        return true;
    }

    std::vector<T> data_;
    int32_t tag_ = 0;
    std::shared_ptr<VParameterCorrupt> corrupt_;
};

extern template class VTemplateParameter<unsigned short>;
extern template class VTemplateParameter<unsigned int>;
extern template class VTemplateParameter<float>;
extern template class VTemplateParameter<double>;

// Results of the statistical queries.
struct VParameterStatistics {
    uint64_t count = 0;
    double mean = 0;
    double median = 0;
    double max = 0;
    double min = 0;
    double variance = 0;
};

struct VParameterValueRange {
    double lower = 0;
    bool lowerIncluded = false;
    double upper = 0;
    bool upperIncluded = false;
};

struct VIndexRange {
    uint64_t from = 0;
    bool fromValid = false;
    uint64_t to = 0;
    bool toValid = false;
};

// The absolute coordinate of every frame, metres, ascending.
class VAbsCoordData : public VTemplateParameter<double> {
public:
    static constexpr uint64_t npos = UINT64_MAX;

    // As the other arrays; a value that is not a finite number is marked
    // corrupt (and logged).
    bool Load(VBaseDataFile& file, int typeCode);

    // The index of the sample at x (interpolation search). Without nearest a
    // coordinate outside the array gives npos and one between two samples one
    // of its neighbours; with nearest the ends answer for what lies outside.
    uint64_t FindIndex(double x, bool nearest) const;
    VIndexRange GetIndexRange(double x, double base, bool nearest) const;
    double GetMeanStep(uint64_t a, uint64_t b) const;
    double GetMeanStep() const;
    // Moves an index of another coordinate array to the nearest index of
    // this one; false when it has no place here.
    bool MapIndex(uint64_t& index, const VAbsCoordData& other) const;
};

// The pulse count of every frame, ascending or descending.
class VDPPData : public VTemplateParameter<unsigned int> {
public:
    static constexpr uint64_t npos = UINT64_MAX;
    uint64_t FindIndex(unsigned int value) const;
};

using VIndexPredicate = std::function<bool(uint64_t)>;

// A float parameter of the ride with its queries. A query whose conditions
// fail answers 0. The first and last defined indices and the running sum of
// GetMean are cached; code that changes the values calls ResetCaches.
// Because even the const queries fill those caches, one object is not for
// concurrent readers: a thread that reads a parameter another thread reads
// too takes its own copy (or locks around both).
class VParameter : public VTemplateParameter<float> {
public:
    static constexpr uint64_t npos = UINT64_MAX;
    static constexpr uint64_t notSearched = UINT64_MAX - 1;

    VParameter() = default;
    ~VParameter() override = default;

    virtual std::wstring GetDescription() const { return std::wstring(); }

    // Also accepts blocks of signed 16-bit integers (tag 1 then).
    using VTemplateParameter<float>::Load;
    bool Load(VBaseDataFile& file, int typeCode);

    void ResetCaches();
    void SetMeanCache(bool on) { meanCacheOn_ = on; }

    // A value is defined when it is not 0.
    uint64_t GetFirstDefinedIndex() const;
    uint64_t GetLastDefinedIndex() const;
    bool IsDefinedIndex(uint64_t i) const;

    double GetMean(uint64_t a, uint64_t b) const;
    double GetMeanOfDefined() const;
    double GetMeanAround(uint64_t i, double base, const VAbsCoordData& coord) const;
    double GetMeanOverTime(uint64_t i, double seconds, const VAbsCoordData& coord, const VParameter& speed) const;
    double GetValidMean(uint64_t a, uint64_t b) const;
    float GetValidMeanSingle(uint64_t a, uint64_t b) const;
    double GetValidMax(uint64_t a, uint64_t b) const;
    double GetRmsDeviation(uint64_t a, uint64_t b, double x) const;
    // Over [a, b), b excluded.
    double GetMax(uint64_t a, uint64_t b) const;
    double GetMin(uint64_t a, uint64_t b) const;
    double GetRange(uint64_t a, uint64_t b) const;
    double GetMaxAround(uint64_t i, double base, const VAbsCoordData& coord) const;
    double GetRangeOverTime(uint64_t i, double seconds, const VAbsCoordData& coord, const VParameter& speed) const;
    double GetDifference(uint64_t a, uint64_t b) const;
    int GetSign() const;
    uint64_t GetCorruptCount(uint64_t a, uint64_t b) const;
    uint64_t GetCorruptCountAround(uint64_t i, double base, const VAbsCoordData& coord) const;
    uint64_t GetCountIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;
    double GetPercentIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;
    double GetCorruptPercent(uint64_t a, uint64_t b) const;
    double GetMaxIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;
    double GetMinIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;
    double GetMeanIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;
    double GetPercentInRangeIf(uint64_t a, uint64_t b, const VParameterValueRange& range, const VIndexPredicate& accept) const;
    VParameterStatistics GetStatistics(uint64_t a, uint64_t b, const VIndexPredicate& accept) const;

    // Seconds since the first frame from the coordinate and the speed (km/h).
    // While the car stands (both neighbouring speeds 0) the time stays.
    bool CalcTimeFromSpeed(const VParameter& speed, const VAbsCoordData& coord);

private:
    mutable bool meanCacheOn_ = false;
    mutable double cachedSum_ = 0;
    mutable uint64_t cachedLo_ = npos;
    mutable uint64_t cachedHi_ = npos;
    mutable uint64_t firstDefined_ = notSearched;
    mutable uint64_t lastDefined_ = notSearched;
};

// The speed of the car (km/h): 4-byte floats, or in older files 16-bit
// integer records, signed or unsigned, widened to floats (tag 1 then).
class VSpeedData : public VParameter {
public:
    using VParameter::Load;
    // A missing block gives the block reader's text, a block of another kind
    // "Некорректный блок данных".
    bool Load(VBaseDataFile& file, int typeCode);
};

// (p[j] - 2 p[i] + p[k]) / base^2 at the frames base metres before and after i.
double CalcSecondDifference(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord);
// The slope of p over base metres centred at i.
double CalcSlope(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord);
// p[i] minus the mean over base metres around i (0 when that mean is 0).
double CalcDeviationFromMean(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord);
