#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/processing.h"

namespace processing_test {

namespace {

using Item = std::shared_ptr<int>;
using Chain = VDataChain<Item>;

Item MakeItem(int v) { return std::make_shared<int>(v); }

// A stage that records its calls in a shared journal ("A.Put(3)", "A.Flush").
// It keeps the newest `holdBack` items back (Ready false, Empty false) until
// Flush. It throws on the item `throwOn` in Put, after keeping it when
// `keepThrown` is set, and in Flush when `throwInFlush` is set.
class ScriptedStage : public VQueuedDataProcessor<Item, Item> {
public:
    ScriptedStage(std::string name, std::vector<std::string>& journal, std::size_t holdBack = 0)
        : name_(std::move(name)), journal_(journal), holdBack_(holdBack)
    {
    }

    int throwOn = -1;
    bool keepThrown = false;
    bool throwInFlush = false;

    void Put(const Item& item) override
    {
        journal_.push_back(name_ + ".Put(" + std::to_string(*item) + ")");
        if (*item == throwOn) {
            if (keepThrown)
                output_.push_back(item);
            throw std::runtime_error("stage " + name_ + " failed");
        }
        held_.push_back(item);
        while (held_.size() > holdBack_) {
            output_.push_back(held_.front());
            held_.pop_front();
        }
    }
    bool Empty() const override { return output_.empty() && held_.empty(); }
    void Flush() override
    {
        journal_.push_back(name_ + ".Flush");
        if (throwInFlush)
            throw std::runtime_error("flush of " + name_ + " failed");
        output_.insert(output_.end(), held_.begin(), held_.end());
        held_.clear();
    }
    void Finish() override { journal_.push_back(name_ + ".Finish"); }

private:
    std::string name_;
    std::vector<std::string>& journal_;
    std::size_t holdBack_;
    std::deque<Item> held_;
};

class ChainTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedStage> Add(Chain& chain, const std::string& name, std::size_t holdBack = 0)
    {
        auto stage = std::make_shared<ScriptedStage>(name, journal_, holdBack);
        chain.AddStage(stage);
        return stage;
    }
    // Takes every item the output side gives while it is not Empty.
    static std::vector<int> Drain(VDataOut<Item>& out)
    {
        std::vector<int> values;
        while (!out.Empty()) {
            values.push_back(*out.Front());
            out.Pop();
        }
        return values;
    }
    std::vector<std::string> TakeJournal() { return std::exchange(journal_, {}); }

    std::vector<std::string> journal_;
};

TEST_F(ChainTest, ChainWithoutStagesIsAQueue)
{
    Chain asked;
    EXPECT_TRUE(asked.Empty());  // the first question adds the pass-through stage
    EXPECT_FALSE(asked.Ready());
    EXPECT_EQ(asked.GetStageCount(), 1u);

    Chain chain;
    std::vector<Item> items;
    for (int v = 1; v <= 5; ++v) {
        items.push_back(MakeItem(v));
        chain.Put(items.back());
    }
    EXPECT_EQ(chain.GetStageCount(), 1u);
    // The same objects come out, in the order they went in.
    for (const Item& item : items) {
        ASSERT_TRUE(chain.Ready());
        EXPECT_EQ(chain.Front().get(), item.get());
        chain.Pop();
    }
    EXPECT_TRUE(chain.Empty());
    chain.Flush();
    EXPECT_EQ(chain.GetStageCount(), 1u);
}

TEST_F(ChainTest, OneStageChainOnlyTouchesThatStage)
{
    Chain chain;
    Add(chain, "A", 1);
    chain.Put(MakeItem(1));
    chain.Put(MakeItem(2));
    EXPECT_TRUE(chain.Ready());
    chain.Flush();
    chain.Finish();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.Put(1)", "A.Put(2)", "A.Flush"}));
    EXPECT_EQ(Drain(chain), (std::vector<int>{1, 2}));
}

TEST_F(ChainTest, HeldBackItemsWaitForFlushAndFlushCascades)
{
    Chain chain;
    auto a = Add(chain, "A", 1);
    auto b = Add(chain, "B", 1);
    auto c = Add(chain, "C");

    chain.Put(MakeItem(1));
    EXPECT_FALSE(a->Ready());
    EXPECT_FALSE(a->Empty());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.Put(1)"}));  // nothing reached B
    EXPECT_FALSE(chain.Ready());

    chain.Put(MakeItem(2));
    chain.Put(MakeItem(3));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.Put(2)", "B.Put(1)", "A.Put(3)", "B.Put(2)", "C.Put(1)"}));
    EXPECT_TRUE(chain.Ready());

    // Each stage is flushed only after what the stages before it held has
    // reached it; Finish reaches no stage.
    chain.Flush();
    chain.Finish();
    EXPECT_EQ(TakeJournal(),
              (std::vector<std::string>{"A.Flush", "B.Put(3)", "B.Flush", "C.Put(2)", "C.Put(3)", "C.Flush"}));
    EXPECT_TRUE(a->Empty());
    EXPECT_TRUE(b->Empty());
    EXPECT_EQ(Drain(chain), (std::vector<int>{1, 2, 3}));
}

TEST_F(ChainTest, ThrowingStageEndsTheCallAndTheChainGoesOn)
{
    Chain chain;
    auto a = Add(chain, "A");
    auto b = Add(chain, "B");
    auto c = Add(chain, "C", 1);
    b->throwOn = 3;
    b->keepThrown = true;  // kept, so it must travel on exactly once

    chain.Put(MakeItem(1));
    chain.Put(MakeItem(2));
    EXPECT_THROW(chain.Put(MakeItem(3)), std::runtime_error);
    EXPECT_TRUE(a->Empty());          // the item left its source
    EXPECT_TRUE(b->Ready());          // the throwing stage kept it
    EXPECT_EQ(*chain.Front(), 1);     // earlier items stay where they were
    TakeJournal();

    chain.Put(MakeItem(4));
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.Put(4)", "B.Put(4)", "C.Put(3)", "C.Put(4)"}));
    chain.Flush();
    EXPECT_EQ(Drain(chain), (std::vector<int>{1, 2, 3, 4}));

    // A stage that does not keep the item loses it, and only it.
    b->keepThrown = false;
    b->throwOn = 6;
    chain.Put(MakeItem(5));
    EXPECT_THROW(chain.Put(MakeItem(6)), std::runtime_error);
    chain.Put(MakeItem(7));
    chain.Flush();
    EXPECT_EQ(Drain(chain), (std::vector<int>{5, 7}));
}

TEST_F(ChainTest, ThrowingFlushStopsTheCascade)
{
    Chain chain;
    auto a = Add(chain, "A", 1);
    auto b = Add(chain, "B", 1);
    Add(chain, "C", 1);
    chain.Put(MakeItem(1));
    chain.Put(MakeItem(2));
    TakeJournal();
    b->throwInFlush = true;
    EXPECT_THROW(chain.Flush(), std::runtime_error);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.Flush", "B.Put(2)", "B.Flush"}));  // C not flushed
    EXPECT_TRUE(a->Empty());
    b->throwInFlush = false;
    chain.Flush();
    EXPECT_EQ(Drain(chain), (std::vector<int>{1, 2}));
}

// A stage that adds a stage to its own chain on its first item: the pumping
// must see the new stage in the same Put.
class GrowingStage : public VDummyProcessor<Item> {
public:
    explicit GrowingStage(Chain& chain) : chain_(chain) {}
    void Put(const Item& item) override
    {
        if (!grown_) {
            grown_ = true;
            chain_.AddStage(std::make_shared<VDummyProcessor<Item>>());
        }
        VDummyProcessor<Item>::Put(item);
    }

private:
    Chain& chain_;
    bool grown_ = false;
};

TEST_F(ChainTest, StageCountIsReadOnEveryPass)
{
    Chain chain;
    auto first = std::make_shared<GrowingStage>(chain);
    chain.AddStage(first);
    chain.Put(MakeItem(1));
    EXPECT_EQ(chain.GetStageCount(), 2u);
    EXPECT_TRUE(first->Empty());
    ASSERT_TRUE(chain.Ready());
    EXPECT_EQ(*chain.Front(), 1);

    EXPECT_THROW(chain.AddStage(nullptr), std::runtime_error);
    EXPECT_EQ(chain.GetStageCount(), 2u);
}

TEST_F(ChainTest, ChainsNestAsStages)
{
    Chain outer;
    auto inner = std::make_shared<Chain>();
    inner->AddStage(std::make_shared<ScriptedStage>("I", journal_, 2));
    Add(outer, "A", 1);
    outer.AddStage(inner);
    Add(outer, "B");
    for (int v = 1; v <= 4; ++v)
        outer.Put(MakeItem(v));
    EXPECT_EQ(Drain(outer), (std::vector<int>{1}));  // 4 held in A, 2 and 3 in I
    outer.Flush();
    EXPECT_EQ(Drain(outer), (std::vector<int>{2, 3, 4}));
}

TEST_F(ChainTest, MoveReadyAndFlushInto)
{
    ScriptedStage source("S", journal_, 1);
    VDummyProcessor<Item> target;
    for (int v = 1; v <= 3; ++v)
        source.Put(MakeItem(v));
    VDataIn<Item>& returned = MoveReady(source, target);
    EXPECT_EQ(&returned, &target);
    EXPECT_EQ(Drain(target), (std::vector<int>{1, 2}));
    EXPECT_FALSE(source.Empty());  // the held item stays

    EXPECT_EQ(&FlushInto(source, target), &target);
    EXPECT_TRUE(source.Empty());
    EXPECT_EQ(Drain(target), (std::vector<int>{3}));

    // A target that throws: the item leaves the source all the same.
    ScriptedStage failing("F", journal_);
    failing.throwOn = 5;
    source.Put(MakeItem(5));
    source.Put(MakeItem(6));
    EXPECT_THROW(MoveReady(source, failing), std::runtime_error);
    EXPECT_FALSE(source.Empty());  // 6 is still held
    FlushInto(source, failing);
    EXPECT_EQ(Drain(failing), (std::vector<int>{6}));
}

// A source whose Front throws on one item: the exception leaves the call,
// the target is not given it, and the item leaves the source (it is lost,
// not offered again), so that the next call moves the items after it. The
// same through a chain's pumping and its Flush.
TEST_F(ChainTest, SourceWhoseFrontThrowsLosesThatItemOnly)
{
    class FrontThrows : public VQueuedDataProcessor<Item, Item> {
    public:
        void Put(const Item& item) override { output_.push_back(item); }
        const Item& Front() const override
        {
            if (*output_.front() == 5)
                throw std::runtime_error("front failed");
            return output_.front();
        }
    };
    {
        FrontThrows source;
        VDummyProcessor<Item> target;
        for (int v : {4, 5, 6})
            source.Put(MakeItem(v));
        EXPECT_THROW(MoveReady(source, target), std::runtime_error);
        EXPECT_EQ(Drain(target), (std::vector<int>{4}));
        MoveReady(source, target);
        EXPECT_EQ(Drain(target), (std::vector<int>{6}));
        EXPECT_TRUE(source.Empty());

        source.Put(MakeItem(5));
        source.Put(MakeItem(7));
        EXPECT_THROW(FlushInto(source, target), std::runtime_error);
        FlushInto(source, target);
        EXPECT_EQ(Drain(target), (std::vector<int>{7}));
    }
    {
        Chain chain;
        auto first = std::make_shared<FrontThrows>();
        chain.AddStage(first);
        auto last = Add(chain, "B");
        chain.Put(MakeItem(4));
        EXPECT_THROW(chain.Put(MakeItem(5)), std::runtime_error);
        chain.Put(MakeItem(6));
        EXPECT_TRUE(first->Empty());
        EXPECT_EQ(Drain(chain), (std::vector<int>{4, 6}));
        first->Put(MakeItem(5));
        first->Put(MakeItem(8));
        EXPECT_THROW(chain.Flush(), std::runtime_error);
        chain.Flush();
        EXPECT_EQ(Drain(chain), (std::vector<int>{8}));
    }
}

TEST(FanOut, EveryTargetGetsTheSameItemInOrder)
{
    VDummyProcessor<Item> a, b;
    VMultipleIn<Item> fan{&a, &b};
    const Item item = MakeItem(7);
    fan.Put(item);
    ASSERT_TRUE(a.Ready());
    ASSERT_TRUE(b.Ready());
    EXPECT_EQ(a.Front().get(), item.get());
    EXPECT_EQ(b.Front().get(), item.get());
    EXPECT_EQ(item.use_count(), 3);

    VMultipleIn<Item> none(std::vector<VDataIn<Item>*>{});
    none.Put(item);  // does nothing
    EXPECT_EQ(item.use_count(), 3);
}

TEST(FanOut, NullTargetThrowsAfterTheEarlierTargets)
{
    VDummyProcessor<Item> first, third;
    VMultipleIn<Item> fan{&first, nullptr, &third};
    try {
        fan.Put(MakeItem(1));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Null pointer processing.h:", 0), 0u) << text;
    }
    EXPECT_TRUE(first.Ready());
    EXPECT_TRUE(third.Empty());
}

// A stage that reports, as the detectors do, what its output queue loses.
class ReportingStage : public VDummyProcessor<Item> {
public:
    ~ReportingStage() override { ReportUnprocessed(L"VReportingStage"); }
};

TEST(UnprocessedReport, OneRecordPerStageWhateverItHolds)
{
    VLog& log = VLog::Instance();
    auto recordsAfter = [&](std::size_t first) {
        std::vector<VLogRecord> records;
        for (std::size_t i = first; i < log.GetCount(); ++i)
            records.push_back(log.GetRecord(i));
        return records;
    };
    for (int held : {1, 1000}) {
        SCOPED_TRACE(held);
        const std::size_t first = log.GetCount();
        {
            ReportingStage stage;
            for (int v = 0; v < held; ++v)
                stage.Put(MakeItem(v));
        }
        const auto records = recordsAfter(first);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].GetText(), L"VReportingStage: Необработанные данные...");
        EXPECT_EQ(records[0].GetLevel(), VLOG_ERROR);
    }

    const std::size_t first = log.GetCount();
    {
        ReportingStage empty;
        empty.Put(MakeItem(1));
        empty.Pop();
        // Composites hold items without reporting them.
        VDummyProcessor<Item> dummy;
        dummy.Put(MakeItem(2));
        Chain chain;
        chain.Put(MakeItem(3));
        VMultipleIn<Item> fan{&dummy};
        fan.Put(MakeItem(4));
    }
    EXPECT_TRUE(recordsAfter(first).empty());
}

}  // namespace

}  // namespace processing_test
