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

void InstallKmAssessmentFactory(VKmAssessmentFactory factory)
{
    std::lock_guard<std::mutex> lock(FactoryMutex());
    Factory() = std::move(factory);
}

VKmAssessmentFactory GetKmAssessmentFactory()
{
    std::lock_guard<std::mutex> lock(FactoryMutex());
    return Factory();
}

std::unique_ptr<VKmAssessment> MakeKmAssessment(int instruction)
{
    return MakeKmAssessment(GetKmAssessmentFactory(), instruction);
}

VScopedKmAssessmentFactory::VScopedKmAssessmentFactory(VKmAssessmentFactory factory)
    : saved_(GetKmAssessmentFactory())
{
    InstallKmAssessmentFactory(std::move(factory));
}

VScopedKmAssessmentFactory::~VScopedKmAssessmentFactory()
{
    InstallKmAssessmentFactory(std::move(saved_));
}

std::unique_ptr<VKmAssessment> MakeKmAssessment(const VKmAssessmentFactory& factory, int instruction)
{
    std::unique_ptr<VKmAssessment> made;
    if (factory)
        made = factory(instruction);
    if (!made)
        made = std::make_unique<VNoKmAssessment>();
    return made;
}
