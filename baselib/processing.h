#pragma once

// The pull protocol of the processing stages: a stage takes items on its
// input side and offers results on its output side. Whoever holds a stage
// puts an item in, then, while the stage is Ready, takes the Front item and
// Pops it. At the end of the data Flush makes everything takeable, and the
// holder drains the stage until it is Empty.

// The input side of a stage.
template <class T>
class VDataIn {
public:
    virtual ~VDataIn() = default;
    // Hands one item to the stage.
    virtual void Put(const T& item) = 0;
};

// The output side of a stage.
template <class T>
class VDataOut {
public:
    virtual ~VDataOut() = default;
    // An item may be taken now.
    virtual bool Ready() const = 0;
    // The stage has no item left to give.
    virtual bool Empty() const = 0;
    // The first item that can be taken; only when Ready or not Empty.
    virtual const T& Front() const = 0;
    // Removes the first item.
    virtual void Pop() = 0;
    // End of the data: push out what the stage holds back.
    virtual void Flush() {}
    // A second end-of-data signal, for stages with inner chains.
    virtual void Finish() {}
};

// A stage: an input side of one type followed by an output side of another.
template <class In, class Out>
class VDataProcessor : public VDataIn<In>, public VDataOut<Out> {
};
