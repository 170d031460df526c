#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QUtf8StringView>

#include <array>
#include <cstddef>
#include <optional>

namespace velkin {

// One value of an enum and the text (UTF-8) that stands for it.
template <typename Enum> struct EnumName
{
    Enum value;
    const char *name;
};

// A fixed table between an enum's values and their texts, in the order the
// table lists them. Keep one table per kind of text (the form written to
// files, the form shown to people) so that each text is written down once:
//
//     constexpr auto presetNames = enumNames<Preset>({{Preset::deep, "deep"}, {Preset::mist, "mist"}});
//     presetNames.name(Preset::mist); // "mist"
//     presetNames.parse(u"deep");     // Preset::deep
template <typename Enum, std::size_t Count> class EnumNames
{
public:
    constexpr explicit EnumNames(const EnumName<Enum> (&entries)[Count])
    {
        for (std::size_t i = 0; i < Count; ++i)
            m_entries[i] = entries[i];
    }

    // The value's text; empty for a value the table leaves out.
    QString name(Enum value) const
    {
        for (const EnumName<Enum> &entry : m_entries) {
            if (entry.value == value)
                return QString::fromUtf8(entry.name);
        }
        return {};
    }

    // The value whose text is exactly `text` (case matters), if any.
    std::optional<Enum> parse(QAnyStringView text) const
    {
        for (const EnumName<Enum> &entry : m_entries) {
            if (QAnyStringView::equal(QUtf8StringView(entry.name), text))
                return entry.value;
        }
        return std::nullopt;
    }

    // Every value of the table, in its order.
    QList<Enum> values() const
    {
        QList<Enum> result;
        result.reserve(qsizetype(Count));
        for (const EnumName<Enum> &entry : m_entries)
            result.append(entry.value);
        return result;
    }

private:
    std::array<EnumName<Enum>, Count> m_entries {};
};

// Spares the caller from counting: enumNames<Kind>({{Kind::a, "a"}, {Kind::b, "b"}}).
template <typename Enum, std::size_t Count>
constexpr EnumNames<Enum, Count> enumNames(const EnumName<Enum> (&entries)[Count])
{
    return EnumNames<Enum, Count>(entries);
}

} // namespace velkin
