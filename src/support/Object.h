// Roots of the class hierarchy: every game object derives from TObject, and
// objects that can copy state from another one derive from TPersistent.
#pragma once

namespace zendrik {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name under which the object is found by name queries
  // (class lists, typed-list checks, error messages).
  virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
 public:
  const char* ClassName() const override { return "TPersistent"; }

  // Copies the state of Source. The base knows no source and fails with
  // "Cannot assign a %s to a %s".
  virtual void Assign(const TPersistent* Source);
};

}  // namespace zendrik
