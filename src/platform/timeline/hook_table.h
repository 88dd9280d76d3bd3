#pragma once
// Operations that timeline event clips may call, registered by name per component type:
//
//   hooks.Register<SorviaTimeLineManager>("FinishStandardMotion",
//   &SorviaTimeLineManager::FinishStandardMotion); hooks.Register<ElvarnVoiceManager>("PlayVoice",
//   &ElvarnVoiceManager::PlayVoice);   // text argument hooks.Register<Effects>("ResumeEffect",
//   &Effects::ResumeEffect);   // enum with EnumNames<E> hooks.Register<X>("SetMode", &X::SetMode,
//   EnumArg{{"A", "B"}});    // int or enum parameter by these names hooks.Register<X>("Pause", [](X& x, bool
//   stop) { x.PauseEffect(0, stop); });
//
// An operation takes no argument or one: bool, integer, floating point, text (std::string or
// string_view) or an enumeration (by member name or number). A clip's argument text is converted
// once, when a timeline is bound to the table (timeline_binding.h); dispatch then only calls.
// Register at start-up: a name registered twice for a type keeps the first registration.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/object/component.h"

namespace engine {

// Names of an enumeration's members (declared with the field codecs; specialised per enumeration).
template <class E>
struct EnumNames;

enum class HookArgKind { None, Bool, Int, Float, Text, Enum };

// Names of an enumeration parameter; member i has the value i.
struct EnumArg {
  std::vector<std::string> names;
};

// A clip's argument after conversion.
struct HookArgument {
  long long integer = 0;  // bool, integer and enumeration values
  double number = 0;
  std::string text;
};

struct HookOperation {
  std::string type;  // qualified component type name
  std::string name;
  HookArgKind kind = HookArgKind::None;
  std::vector<std::string> enumNames;
  long long minInt = 0, maxInt = 0;  // the integer parameter's range
  bool singlePrecision = false;      // a float parameter: the value must fit
  // Whether a component is of the type (or derives from it), for components not added as that type.
  bool (*isType)(const Component&) = nullptr;
  std::function<void(Component&, const HookArgument&)> invoke;

  // The argument text converted for this operation; false with the reason when it does not convert.
  bool Convert(const std::optional<std::string>& text, HookArgument& out, std::string& error) const;
};

namespace hook_detail {

// The class and the argument type (void for none) of a member function.
template <class F>
struct Member;
template <class C, class R>
struct Member<R (C::*)()> {
  using Class = C;
  using Arg = void;
};
template <class C, class R>
struct Member<R (C::*)() const> : Member<R (C::*)()> {};
template <class C, class R>
struct Member<R (C::*)() noexcept> : Member<R (C::*)()> {};
template <class C, class R>
struct Member<R (C::*)() const noexcept> : Member<R (C::*)()> {};
template <class C, class R, class A>
struct Member<R (C::*)(A)> {
  using Class = C;
  using Arg = A;
};
template <class C, class R, class A>
struct Member<R (C::*)(A) const> : Member<R (C::*)(A)> {};
template <class C, class R, class A>
struct Member<R (C::*)(A) noexcept> : Member<R (C::*)(A)> {};
template <class C, class R, class A>
struct Member<R (C::*)(A) const noexcept> : Member<R (C::*)(A)> {};

// The argument type of a callable taking (T&) or (T&, A).
template <class F>
struct CallArg : CallArg<decltype(&F::operator())> {};
template <class L, class R, class T>
struct CallArg<R (L::*)(T&) const> {
  using Arg = void;
};
template <class L, class R, class T, class A>
struct CallArg<R (L::*)(T&, A) const> {
  using Arg = A;
};
template <class L, class R, class T>
struct CallArg<R (L::*)(T&)> {
  using Arg = void;
};
template <class L, class R, class T, class A>
struct CallArg<R (L::*)(T&, A)> {
  using Arg = A;
};

template <class A>
using Plain = std::remove_cvref_t<A>;

template <class A>
constexpr bool kIsText = std::is_same_v<Plain<A>, std::string> || std::is_same_v<Plain<A>, std::string_view>;

template <class E>
constexpr bool kHasEnumNames = requires {
  EnumNames<E>::names;
};

template <class F>
concept MemberFunction = std::is_member_function_pointer_v<F>;
template <class F>
concept Callable = !std::is_member_function_pointer_v<F> && requires {
  &F::operator();
};

template <class A>
decltype(auto) Get(const HookArgument& a) {
  using P = Plain<A>;
  if constexpr (std::is_same_v<P, bool>)
    return a.integer != 0;
  else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>)
    return static_cast<P>(a.integer);
  else if constexpr (std::is_floating_point_v<P>)
    return static_cast<P>(a.number);
  else if constexpr (std::is_same_v<P, std::string_view>)
    return std::string_view(a.text);
  else
    return (a.text);  // const std::string&
}

}  // namespace hook_detail

class HookTable {
 public:
  HookTable() = default;
  HookTable(const HookTable&) = delete;
  HookTable& operator=(const HookTable&) = delete;

  // A member function of T (or of a base of T). T may be left out when it is the class that
  // declares the function.
  template <class T = void, hook_detail::MemberFunction F>
  HookTable& Register(std::string name, F fn) {
    using Target = std::conditional_t<std::is_void_v<T>, typename hook_detail::Member<F>::Class, T>;
    using A = typename hook_detail::Member<F>::Arg;
    return Add<Target, A>(std::move(name), MemberCall<Target, A>(fn), nullptr);
  }
  // An int or enumeration parameter named by `names`.
  template <class T = void, hook_detail::MemberFunction F>
  HookTable& Register(std::string name, F fn, EnumArg names) {
    using Target = std::conditional_t<std::is_void_v<T>, typename hook_detail::Member<F>::Class, T>;
    using A = typename hook_detail::Member<F>::Arg;
    return Add<Target, A>(std::move(name), MemberCall<Target, A>(fn), &names);
  }
  // A callable taking (T&) or (T&, argument).
  template <class T, hook_detail::Callable F>
  HookTable& Register(std::string name, F fn) {
    using A = typename hook_detail::CallArg<F>::Arg;
    return Add<T, A>(std::move(name), FreeCall<T, A>(std::move(fn)), nullptr);
  }
  template <class T, hook_detail::Callable F>
  HookTable& Register(std::string name, F fn, EnumArg names) {
    using A = typename hook_detail::CallArg<F>::Arg;
    return Add<T, A>(std::move(name), FreeCall<T, A>(std::move(fn)), &names);
  }

  struct Lookup {
    const HookOperation* operation = nullptr;
    bool typeFound = false;  // when there is no operation: whether the type itself was known
    std::string error;       // why there is none: unknown type, ambiguous short name, unknown operation
  };
  // By the type's qualified name or, when unambiguous, its last part.
  Lookup Find(std::string_view type, std::string_view operation) const;

  // Changes with every registration, so that bindings made earlier know to bind again.
  unsigned Version() const { return version_; }

 private:
  struct Type {
    std::string name;
    std::map<std::string, std::unique_ptr<HookOperation>, std::less<>> operations;
  };

  template <class T, class A>
  static std::function<void(Component&, const HookArgument&)> MemberCall(auto fn) {
    if constexpr (std::is_void_v<A>) {
      return [fn](Component& c, const HookArgument&) { (static_cast<T&>(c).*fn)(); };
    } else {
      return [fn](Component& c, const HookArgument& a) { (static_cast<T&>(c).*fn)(hook_detail::Get<A>(a)); };
    }
  }
  template <class T, class A, class F>
  static std::function<void(Component&, const HookArgument&)> FreeCall(F fn) {
    if constexpr (std::is_void_v<A>) {
      return [fn = std::move(fn)](Component& c, const HookArgument&) { fn(static_cast<T&>(c)); };
    } else {
      return [fn = std::move(fn)](Component& c, const HookArgument& a) {
        fn(static_cast<T&>(c), hook_detail::Get<A>(a));
      };
    }
  }

  template <class T, class A>
  HookTable& Add(std::string name, std::function<void(Component&, const HookArgument&)> invoke,
                 const EnumArg* names) {
    static_assert(std::is_base_of_v<Component, T>, "hooks are operations of component types");
    auto op = std::make_unique<HookOperation>();
    op->type = std::string(TypeNameOf<T>());
    op->name = std::move(name);
    op->isType = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    op->invoke = std::move(invoke);
    using P = hook_detail::Plain<A>;
    if constexpr (std::is_void_v<A>) {
      op->kind = HookArgKind::None;
    } else if constexpr (std::is_same_v<P, bool>) {
      op->kind = HookArgKind::Bool;
    } else if constexpr (std::is_enum_v<P>) {
      op->kind = HookArgKind::Enum;
      if (names) {
        op->enumNames = names->names;
      } else {
        static_assert(hook_detail::kHasEnumNames<P>,
                      "an enumeration parameter needs EnumNames<E> or an EnumArg with its names");
        if constexpr (hook_detail::kHasEnumNames<P>)
          for (auto n : EnumNames<P>::names) op->enumNames.emplace_back(n);
      }
    } else if constexpr (std::is_integral_v<P>) {
      op->kind = names ? HookArgKind::Enum : HookArgKind::Int;
      if (names) op->enumNames = names->names;
      op->minInt = std::is_signed_v<P> ? static_cast<long long>(std::numeric_limits<P>::min()) : 0;
      op->maxInt = static_cast<long long>(
          std::min<unsigned long long>(std::numeric_limits<P>::max(), std::numeric_limits<long long>::max()));
    } else if constexpr (std::is_floating_point_v<P>) {
      op->kind = HookArgKind::Float;
      op->singlePrecision = sizeof(P) < sizeof(double);
    } else {
      static_assert(hook_detail::kIsText<A>, "a hook argument is a bool, a number, a text or an enumeration");
      op->kind = HookArgKind::Text;
    }
    Insert(std::move(op));
    return *this;
  }

  void Insert(std::unique_ptr<HookOperation> op);

  std::map<std::string, Type, std::less<>> types_;
  std::map<std::string, std::vector<const Type*>, std::less<>> byShortName_;
  unsigned version_ = 0;
};

}  // namespace engine
