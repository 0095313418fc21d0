// Host callbacks carry no context, so the callbacks of a chip type serve the
// type's most recently created instance: the newest, kept in one pointer per
// type. A model holds a NewestInstance for that pointer: created, the model
// becomes the newest; deleted, it clears the pointer only while it still is
// the newest, so deleting an older device leaves the newest served.
#pragma once

template <class Model>
class NewestInstance {
public:
    NewestInstance(Model*& newest, Model* self) : m_newest(newest), m_self(self) { m_newest = self; }
    ~NewestInstance()
    {
        if (m_newest == m_self)
            m_newest = nullptr;
    }
    NewestInstance(const NewestInstance&) = delete;
    NewestInstance& operator=(const NewestInstance&) = delete;

    bool IsNewest() const { return m_newest == m_self; }

private:
    Model*& m_newest;
    Model* m_self;
};

// A host callback: Method(Args...) on the newest instance, if there is one.
template <class Model, Model*& Newest, auto Method, auto... Args>
void ServeNewest()
{
    if (Newest != nullptr)
        (Newest->*Method)(Args...);
}
