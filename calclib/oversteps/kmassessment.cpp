#include "calclib/oversteps/kmassessment.h"

#include <mutex>

namespace {

class VNoKmAssessment : public VKmAssessment {
public:
    void Add(const VBasicOverstep&) override {}
    int GetScore() const override { return 0; }
    int GetMark() const override { return 0; }
};

std::mutex& FactoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

VKmAssessmentFactory& Factory()
{
    static VKmAssessmentFactory factory;
    return factory;
}

}  // namespace

VKmAssessmentFactory InstallKmAssessmentFactory(VKmAssessmentFactory factory)
{
    std::lock_guard<std::mutex> lock(FactoryMutex());
    std::swap(Factory(), factory);
    return factory;
}

std::unique_ptr<VKmAssessment> MakeKmAssessment(int instruction)
{
    VKmAssessmentFactory factory;
    {
        std::lock_guard<std::mutex> lock(FactoryMutex());
        factory = Factory();
    }
    std::unique_ptr<VKmAssessment> made;
    if (factory)
        made = factory(instruction);
    if (!made)
        made = std::make_unique<VNoKmAssessment>();
    return made;
}
