#pragma once
// A stack of the ST analyser: a plain array that grows, with the few
// operations of a Qt vector the analyser and its tests use. The automaton
// pushes and pops its state, symbol and item stacks on every step, and a
// Qt vector checks on each access whether its data is shared.

#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template <typename T>
class CParseStack {
public:
    CParseStack() = default;
    CParseStack(std::initializer_list<T> items) : m_items(items) {}
    CParseStack& operator=(const QVector<T>& items)
    {
        m_items.assign(items.cbegin(), items.cend());
        return *this;
    }

    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    void reserve(int n) { m_items.reserve(size_t(n)); }
    // Room for n more entries without moving the ones there.
    void reserveAbove(int n)
    {
        if (m_items.capacity() - m_items.size() < size_t(n))
            m_items.reserve(2 * m_items.size() + size_t(n));
    }
    void clear() { m_items.clear(); }
    void resize(int n) { m_items.resize(size_t(n < 0 ? 0 : n)); }

    T& operator[](int i) { return m_items[size_t(i)]; }
    const T& operator[](int i) const { return m_items[size_t(i)]; }
    const T& at(int i) const { return m_items[size_t(i)]; }
    T& first() { return m_items.front(); }
    const T& first() const { return m_items.front(); }
    T& last() { return m_items.back(); }
    const T& last() const { return m_items.back(); }
    const T& constLast() const { return m_items.back(); }

    void append(const T& item) { m_items.push_back(item); }
    void append(T&& item) { m_items.push_back(std::move(item)); }
    CParseStack& operator<<(const T& item)
    {
        m_items.push_back(item);
        return *this;
    }
    CParseStack& operator<<(const QVector<T>& items)
    {
        m_items.insert(m_items.end(), items.cbegin(), items.cend());
        return *this;
    }
    void removeLast() { m_items.pop_back(); }
    T takeLast()
    {
        T item = std::move(m_items.back());
        m_items.pop_back();
        return item;
    }
    // Removes the top n entries (all of them when there are fewer).
    void removeTop(int n)
    {
        if (n <= 0)
            return;
        // Erased rather than resized: the stack only shrinks here.
        m_items.erase(size_t(n) >= m_items.size() ? m_items.begin() : m_items.end() - n, m_items.end());
    }

    typename std::vector<T>::const_iterator begin() const { return m_items.cbegin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.cend(); }

    QVector<T> toVector() const { return QVector<T>(m_items.cbegin(), m_items.cend()); }
    bool operator==(const QVector<T>& other) const
    {
        return size() == other.size() && std::equal(m_items.cbegin(), m_items.cend(), other.cbegin());
    }
    bool operator!=(const QVector<T>& other) const { return !(*this == other); }

private:
    std::vector<T> m_items;
};
