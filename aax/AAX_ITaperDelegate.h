/*
 * Declares taper delegates as a non-template base, which AAX_IParameter::SetTaperDelegate accepts,
 * and a template typed by the real value T.
 */
#pragma once

/** Maps a parameter's real value to the normalised range 0 to 1 and back. */
class AAX_ITaperDelegateBase
{
public:
    AAX_ITaperDelegateBase() = default;
    AAX_ITaperDelegateBase (const AAX_ITaperDelegateBase&) = default;
    AAX_ITaperDelegateBase& operator= (const AAX_ITaperDelegateBase&) = default;
    virtual ~AAX_ITaperDelegateBase() = default;
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T ConstrainRealValue (T value) const = 0;
    /* NormalizedToReal takes the double form and answers a T; RealToNormalized goes the other way. */
    virtual T NormalizedToReal (double normalizedValue) const = 0;
    virtual double RealToNormalized (T realValue) const = 0;
};
