/*
 * Exercises the object lists. TReleaseList frees items only through its release procedure, and
 * TNotifyingList reports additions, extractions and deletions to its callbacks. TThreadReleaseList
 * treats duplicates by its Duplicates setting, seen through LockList and UnlockList. TStorageList
 * saves and loads fixed-size records through OnSave and OnLoad, and TClassListEx finds registered
 * factories by name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "support/ClassListEx.h"
#include "support/Exceptions.h"
#include "support/ReleaseList.h"

using namespace zendrik;

namespace {

// Counts its own destruction so tests can see who released it.
struct TTracked : TObject {
  explicit TTracked(std::vector<int>& Log, int Id = 0) : log(Log), id(Id) {}
  // Appends Id to the shared log, so a test can check which items were destroyed and in what
  // order.
  ~TTracked() override { log.push_back(id); }
  std::vector<int>& log;
  int id;
};

}  // namespace

TEST(ReleaseList, ClearReleasesItemsOnlyWhenAsked) {
  std::vector<int> Freed;
  TTracked Kept(Freed, 9);
  {
    TReleaseList Plain;
    Plain.Add(&Kept);
    // A default-built list's Clear only drops the pointer, so Kept, which lives on the stack, is
    // never freed.
    Plain.Clear();
    EXPECT_EQ(Plain.Count(), 0);
  }
  EXPECT_TRUE(Freed.empty());

  TReleaseList Owning(TReleaseList::FreeObjectProc, true);
  Owning.Add(new TTracked(Freed, 1));
  // The null slot is passed over: only ids 1 and 2 reach the log.
  Owning.Add(nullptr);
  Owning.Add(new TTracked(Freed, 2));
  Owning.Clear();
  EXPECT_EQ(Freed, (std::vector<int>{1, 2}));
  EXPECT_EQ(Owning.Count(), 0);
}

TEST(ReleaseList, ReleaseAllKeepsSlotsAndStopsSilentlyOnAFailure) {
  int Calls = 0;
  TObject A, B, C;
  TReleaseList List(
      [&](TObject*& Item) {
        // Fails on B, the second call; A is already released, and C is never reached because
        // ReleaseAll stops at the first failure without rethrowing.
        if (++Calls == 2) throw std::runtime_error("boom");
        Item = nullptr;
      },
      true);
  List.Add(&A);
  List.Add(&B);
  List.Add(&C);
  EXPECT_NO_THROW(List.ReleaseAll());
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Items(0), nullptr);
  EXPECT_EQ(List.Items(1), nullptr);  // emptied before its release failed
  EXPECT_EQ(List.Items(2), &C);
  // Removing the procedure keeps Clear from calling it on C.
  List.ReleaseProc = nullptr;
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
}

TEST(ReleaseList, DeleteAndReleaseReportsAFailingRelease) {
  std::vector<int> Freed;
  TReleaseList List(TReleaseList::FreeObjectProc, true);
  auto* First = new TTracked(Freed, 1);
  List.Add(First);
  List.RemoveAndRelease(First);
  EXPECT_EQ(Freed, std::vector<int>{1});
  EXPECT_EQ(List.Count(), 0);

  TObject Other;
  // Other was never added, so its index lookup gives -1 and the call throws instead of releasing
  // anything.
  EXPECT_THROW(List.RemoveAndRelease(&Other), EListError);  // index -1

  TObject Item;
  TReleaseList Failing([](TObject*&) { throw std::runtime_error("x"); }, true);
  Failing.Add(&Item);
  try {
    // The failure comes out as ERelaeseListErr, yet the slot is already gone: Count is 0
    // afterwards.
    Failing.DeleteAndRelease(0);
    FAIL();
  } catch (const ERelaeseListErr& E) {
    EXPECT_STREQ(E.what(), "ReleaseItemProc Error.");
  }
  EXPECT_EQ(Failing.Count(), 0);
}

TEST(NotifyingList, ReportsAddedExtractedAndDeletedItems) {
  TObject A, B, C;
  std::vector<std::string> Events;
  TNotifyingList List;
  List.OnItemAdded = [&](TObject* Sender, TObject* Item) {
    EXPECT_EQ(Sender, &List);
    Events.push_back(Item == &A ? "+A" : Item == &B ? "+B" : "+C");
  };
  List.OnItemExtracted = [&](TObject*, TObject* Item) {
    Events.push_back(Item == &A ? "xA" : "x?");
  };
  List.OnItemDeleted = [&](TObject*, TObject* Item) {
    Events.push_back(Item == &B ? "-B" : Item == &C ? "-C" : "-?");
  };
  List.Add(&A);
  List.Add(&B);
  List.Add(&C);
  List.Extract(&A);
  List.Delete(0);
  // Clear reports each item still held, B and C, through OnItemDeleted; A was extracted, which
  // fired OnItemExtracted and not OnItemDeleted.
  List.Clear();
  EXPECT_EQ(Events, (std::vector<std::string>{"+A", "+B", "+C", "xA", "-B", "-C"}));
}

TEST(ThreadReleaseList, DuplicatesFollowTheSetting) {
  TObject Item;
  TThreadReleaseList List;
  List.Add(&Item);
  List.Add(&Item);  // ignored by default, silently
  // Every LockList here is followed by UnlockList before the list is used again.
  EXPECT_EQ(List.LockList()->Count(), 1);
  List.UnlockList();

  List.Duplicates = TDuplicates::dupAccept;
  List.Add(&Item);
  EXPECT_EQ(List.LockList()->Count(), 2);
  List.UnlockList();

  List.Duplicates = TDuplicates::dupError;
  try {
    List.Add(&Item);
    FAIL();
  } catch (const EListError& E) {
    // rfind from position 0 checks only the start of the message.
    EXPECT_EQ(std::string(E.what()).rfind("List does not allow duplicates ($0", 0), 0u);
  }
  EXPECT_EQ(List.LockList()->Count(), 2);
  List.UnlockList();
}

namespace {

// Records of four bytes, each holding an int.
struct TIntRecord : TObject {
  explicit TIntRecord(int V) : Value(V) {}
  int Value;
};

class TIntStorage : public TStorageList {
 public:
  TIntStorage() : TStorageList(FreeObjectProc, true) {
    // Each record is one four-byte int written in host byte order, so two records give a DataSize
    // of 8.
    RecordSize = 4;
    OnSave = [this](TObject*, std::ostream& S) {
      for (TObject* Item : *this) {
        S.write(reinterpret_cast<const char*>(&static_cast<TIntRecord*>(Item)->Value), 4);
      }
    };
    OnLoad = [this](TObject*, std::istream& S) {
      // Reads whole records until the stream ends; the partial-record test expects a tail shorter
      // than four bytes to make the load return false.
      while (S.peek() != std::char_traits<char>::eof()) {
        int V = 0;
        ReadRecord(S, &V, 4);
        Add(new TIntRecord(V));
      }
    };
  }
};

class StorageListTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(Path.c_str()); }
  void WriteBytes(const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }
  std::string ReadBytes() {
    std::ifstream F(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(F), {});
  }
  // One file per test: CTest runs the cases of a fixture in parallel processes.
  std::string Path = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_storage_list_test.bin";
};

}  // namespace

TEST_F(StorageListTest, SavesAndLoadsRecords) {
  TIntStorage List;
  List.Add(new TIntRecord(7));
  List.Add(new TIntRecord(-3));
  EXPECT_EQ(List.DataSize(), 8);
  ASSERT_TRUE(List.SaveToFile(Path));
  EXPECT_EQ(ReadBytes().size(), 8u);

  TIntStorage Loaded;
  ASSERT_TRUE(Loaded.LoadFromFile(Path));
  ASSERT_EQ(Loaded.Count(), 2);
  EXPECT_EQ(static_cast<TIntRecord*>(Loaded.Items(1))->Value, -3);
}

TEST_F(StorageListTest, EmptyListLeavesTheFileUntouched) {
  WriteBytes("keep");
  TIntStorage List;
  // With no records, SaveToFile returns false and leaves the file as it was, so "keep" survives.
  EXPECT_FALSE(List.SaveToFile(Path));
  EXPECT_EQ(ReadBytes(), "keep");
}

TEST_F(StorageListTest, MissingFileGivesFalseAndAnEmptyList) {
  TIntStorage List;
  List.Add(new TIntRecord(1));
  EXPECT_FALSE(List.LoadFromFile(Path + ".missing"));
  // A failed load still clears the list: the record added before it is gone.
  EXPECT_EQ(List.Count(), 0);
}

TEST_F(StorageListTest, PartialRecordKeepsWhatWasRead) {
  // Six bytes: one whole record, then two bytes of the next.
  WriteBytes(std::string("\x05\0\0\0\x06\0", 6));
  TIntStorage List;
  // The short tail fails the load, but the first record stays in the list.
  EXPECT_FALSE(List.LoadFromFile(Path));
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(static_cast<TIntRecord*>(List.Items(0))->Value, 5);
}

TEST(ClassListEx, FindsClassesIgnoringCase) {
  TClassListEx<TObject> Classes;
  Classes.Add("THealthBonus", [] { return std::make_unique<TObject>(); });
  Classes.Add("TLiveBonus", [] { return std::make_unique<TObject>(); });
  // Lookup ignores case, while ClassName keeps the spelling given to Add; an empty name matches
  // nothing.
  ASSERT_NE(Classes.FindClassByName("tlivebonus"), nullptr);
  EXPECT_EQ(Classes.FindClassByName("tlivebonus")->ClassName, "TLiveBonus");
  EXPECT_EQ(Classes.FindClassByName(""), nullptr);
  EXPECT_EQ(Classes.FindClassByName("TArmorBonus"), nullptr);
}
