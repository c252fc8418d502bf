/*
 * Pins down the naming rules for photo files: how an item name becomes a slug, when the item id
 * joins the file name, how a name is read back from a stored reference, and which tenant ids and
 * file names are accepted. The functions under test are called directly with plain values, with no
 * store or bucket.
 */
#include "catalog/photos/photonames.h"
#include "support.h"

using namespace Qt::StringLiterals;

namespace {

// Accents and case are folded and everything but letters and digits is dropped, so "Coca-Cola 600
// ml" becomes `cocacola600ml`. A name with nothing left becomes `sinnombre`, and 70 letters are
// cut to 60.
TEST(PhotoSlug, FoldsAndKeepsLettersAndDigits)
{
    const struct
    {
        QString name;
        QString slug;
    } cases[] = {
        {u"Café Olé"_s, u"cafeole"_s},
        {u"ÁRBOL Ñandú"_s, u"arbolnandu"_s},
        {u"¡¿%&/()!"_s, u"sinnombre"_s},
        {u""_s, u"sinnombre"_s},
        {u"Coca-Cola 600 ml"_s, u"cocacola600ml"_s},
        {QString(70, u'a'), QString(60, u'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Catalog::photoSlug(c.name), c.slug);
    }
}

// Items whose slugs collide get the long form; the others keep the short one.
TEST(PhotoFileNames, ShortUnlessTheNameIsShared)
{
    // "Coca" and "COCA" differ as names but share the slug `coca`, so both carry the first eight
    // characters of their id.
    const Catalog::IdTextMap products = {{u"1a2b3c4d-0000-4000-8000-000000000001"_s, u"Coca"_s},
                                         {u"9f8e7d6c-0000-4000-8000-000000000002"_s, u"COCA"_s},
                                         {u"55555555-0000-4000-8000-000000000003"_s, u"Pan"_s}};
    const Catalog::IdTextMap files = Catalog::photoFileNames(u"producto"_s, products);
    EXPECT_EQ(files.value(u"1a2b3c4d-0000-4000-8000-000000000001"_s),
              u"foto_producto_coca_1a2b3c4d.jpg"_s);
    EXPECT_EQ(files.value(u"9f8e7d6c-0000-4000-8000-000000000002"_s),
              u"foto_producto_coca_9f8e7d6c.jpg"_s);
    EXPECT_EQ(files.value(u"55555555-0000-4000-8000-000000000003"_s), u"foto_producto_pan.jpg"_s);
    // a service of the same name is another kind: no collision
    EXPECT_EQ(Catalog::photoFileNames(u"servicio"_s,
                                      {{u"77777777-0000-4000-8000-000000000004"_s, u"Coca"_s}})
                  .value(u"77777777-0000-4000-8000-000000000004"_s),
              u"foto_servicio_coca.jpg"_s);
    // Ties the two functions together: a change to the generated names must be matched in the
    // validator.
    for (const QString &file : files)
        EXPECT_TRUE(Catalog::isValidPhotoFileName(file)) << file.toStdString();
}

TEST(PhotoNames, ReferencesIdsAndSafeNames)
{
    EXPECT_EQ(Catalog::photoFileNameOfRef(std::nullopt), std::nullopt);
    // In this form the file name lies between the last slash and the `@` that starts the stamp.
    EXPECT_EQ(Catalog::photoFileNameOfRef(u"nube:abc/foto_producto_pan.jpg@2026-01-01"_s),
              u"foto_producto_pan.jpg"_s);
    // Backslashes must count as separators on every platform, not just on Windows.
    EXPECT_EQ(Catalog::photoFileNameOfRef(u"C:\\datos\\fotos\\foto_producto_pan.jpg"_s),
              u"foto_producto_pan.jpg"_s);
    EXPECT_EQ(Catalog::photoFileNameOfRef(u"/home/u/fotos/foto_servicio_corte.jpg"_s),
              u"foto_servicio_corte.jpg"_s);

    // A row without a name stays in the map with an empty one, and the number 7 is turned into
    // text.
    EXPECT_EQ(
        Catalog::rowsToIdNameMap(Core::Json::parse(R"([{"id": "a", "nombre": "Pan"}, {"id": "b"},
        {"id": "c", "nombre": 7}])")),
        (Catalog::IdTextMap{{u"a"_s, u"Pan"_s}, {u"b"_s, u""_s}, {u"c"_s, u"7"_s}}));

    EXPECT_TRUE(Catalog::isValidTenantId(u"0a000000-0000-4000-8000-000000000001"_s));
    // The whole text must match: upper-case hex digits are refused, and so is a valid id with
    // something after it.
    for (const QString &bad : {u"0A000000-0000-4000-8000-000000000001"_s, u"../x"_s, u""_s,
                               u"0a000000-0000-4000-8000-000000000001/.."_s})
        EXPECT_FALSE(Catalog::isValidTenantId(bad)) << bad.toStdString();
    // Each entry breaks one rule: a folder in the name, another extension, an unknown kind, an
    // upper-case letter, an id part of four characters instead of eight, and an empty slug.
    for (const QString &bad :
         {u"../foto_producto_pan.jpg"_s, u"foto_producto_pan.png"_s, u"foto_otro_pan.jpg"_s,
          u"foto_producto_Pan.jpg"_s, u"foto_producto_pan_1234.jpg"_s, u"foto_producto_.jpg"_s})
        EXPECT_FALSE(Catalog::isValidPhotoFileName(bad)) << bad.toStdString();
}

} // namespace
