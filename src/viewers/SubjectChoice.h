#pragma once
// The sound a list's row names, for the sound inspector: a view raises it when the
// user chooses a row (the selection moved) or asks for it ("Inspect" on the row's
// menu); the shell routes it to the inspector. A view knows only its rows, not the
// inspector.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

enum class ESubjectKind { Resource, Event, Object };

struct SChosenSubject {
    ESubjectKind eKind = ESubjectKind::Resource;
    std::uint32_t ulId = 0;
    std::string csName;  // as the row shows it; empty when it shows none
    bool operator==(const SChosenSubject&) const = default;
};

// Selected: the row the selection moved to, which a shown inspector follows.
// Inspect: the user asked for the row's inspection, which shows the inspector.
enum class ESubjectIntent { Selected, Inspect };

class CSubjectChoice {
public:
    using Handler = std::function<void(const SChosenSubject&, ESubjectIntent)>;
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // Whether anyone hears: a view offers "Inspect" only then.
    bool Heard() const { return static_cast<bool>(m_handler); }
    void Choose(const std::optional<SChosenSubject>& subject, ESubjectIntent intent) const {
        if (subject && m_handler) m_handler(*subject, intent);
    }

private:
    Handler m_handler;
};

// A view whose rows name sounds.
struct ISubjectSource {
    virtual CSubjectChoice& SubjectChoice() = 0;

protected:
    ~ISubjectSource() = default;
};

// The sound an atomic loading object stands for: the top four bits of its id name
// the kind (1 an event, 2 a resource), the rest is the sound's id; none for the
// other kinds (sound banks, settings).
inline std::optional<SChosenSubject> SubjectOfDataObject(std::uint32_t objectId, std::string name = {}) {
    const std::uint32_t id = objectId & 0x0FFFFFFFu;
    switch (objectId >> 28) {
    case 1: return SChosenSubject{ESubjectKind::Event, id, std::move(name)};
    case 2: return SChosenSubject{ESubjectKind::Resource, id, std::move(name)};
    default: return std::nullopt;
    }
}
