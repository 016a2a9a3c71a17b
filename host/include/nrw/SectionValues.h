// The named values of a printed section, as they stood when it was printed. A report prints
// thousands of sections that each carry every parameter and named value, most of them the
// same as the section before: so the sections of a document share one store of (name, value)
// pairs, and a section holds only the numbers of its pairs.
// Iterating a section's values gives (name, value) views into that store, in the order the
// section had them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nrw {

// The (name, value) pairs of one document. Adding only ever appends: the views it gives stay
// valid as long as the store lives.
class ValueStore {
 public:
  ValueStore();
  ~ValueStore();
  ValueStore(const ValueStore&) = delete;
  ValueStore& operator=(const ValueStore&) = delete;

  // The number of the pair, added when Intern has not added it before.
  uint32_t Intern(std::string_view name, std::string_view value);
  // A new pair of the name of pair `number` and `value`, neither looked up: for a value that
  // has just changed where that pair stood, which a lookup would seldom find (the month's
  // figures). Its text is kept again even if it is held already.
  uint32_t Replace(uint32_t number, std::string_view value);
  std::pair<std::string_view, std::string_view> Pair(uint32_t number) const;
  // Pairs held, and the bytes of their texts.
  size_t Size() const;
  size_t TextBytes() const;

 private:
  struct Pairs;
  std::unique_ptr<Pairs> pairs_;
};

class SectionValues {
 public:
  using Entry = std::pair<std::string_view, std::string_view>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Entry;

    const_iterator() = default;
    Entry operator*() const { return store_->Pair(*at_); }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++at_;
      return was;
    }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    difference_type operator-(const const_iterator& other) const { return at_ - other.at_; }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    friend class SectionValues;
    const_iterator(const ValueStore* store, const uint32_t* at) : store_(store), at_(at) {}
    const ValueStore* store_ = nullptr;
    const uint32_t* at_ = nullptr;
  };

  SectionValues() = default;
  // The pairs of `numbers` in `store`.
  SectionValues(std::shared_ptr<const ValueStore> store, std::vector<uint32_t> numbers);
  // Pairs of a store of their own, for a section made by hand.
  SectionValues(const std::vector<std::pair<std::string, std::string>>& pairs);  // NOLINT
  SectionValues(std::initializer_list<std::pair<std::string, std::string>> pairs);

  const_iterator begin() const { return {store_.get(), numbers_.data()}; }
  const_iterator end() const { return {store_.get(), numbers_.data() + numbers_.size()}; }
  size_t size() const { return numbers_.size(); }
  bool empty() const { return numbers_.empty(); }
  Entry front() const { return *begin(); }
  Entry back() const { return *--end(); }

  // The pairs as strings, in order.
  std::vector<std::pair<std::string, std::string>> Pairs() const;

  friend bool operator==(const SectionValues& a, const SectionValues& b) {
    return a.Pairs() == b.Pairs();
  }
  friend bool operator==(const SectionValues& a,
                         const std::vector<std::pair<std::string, std::string>>& b) {
    return a.Pairs() == b;
  }

 private:
  std::shared_ptr<const ValueStore> store_;
  std::vector<uint32_t> numbers_;
};

}  // namespace nrw
