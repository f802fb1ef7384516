// A list of class references: factories keyed by the class name they make.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/StrUtils.h"

namespace zendrik {

template <class TBase, class... TArgs>
class TClassListEx {
 public:
  struct TClassRef {
    std::string ClassName;
    std::function<std::unique_ptr<TBase>(TArgs...)> Create;
  };

  void Add(std::string ClassName, std::function<std::unique_ptr<TBase>(TArgs...)> Create) {
    classes_.push_back({std::move(ClassName), std::move(Create)});
  }
  int Count() const { return static_cast<int>(classes_.size()); }
  const TClassRef& Items(int Index) const { return classes_.at(static_cast<size_t>(Index)); }

  // The first class whose name equals Name regardless of letter case; none
  // for an empty or unknown name.
  const TClassRef* FindClassByName(const std::string& Name) const {
    if (Name.empty()) return nullptr;
    for (const TClassRef& Ref : classes_) {
      if (SameText(Ref.ClassName, Name)) return &Ref;
    }
    return nullptr;
  }

 private:
  std::vector<TClassRef> classes_;
};

}  // namespace zendrik
