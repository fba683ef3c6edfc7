-- The quick search's function on a server database, run after server.sql when a database is
-- created and again by every compaction: it holds no data, so replacing it brings a database
-- made by an older program to the search this program expects. Run it whole, as the role
-- that owns the schema (psql -1 -f server-search.sql).
--
-- The quick search: true when every word (one per line of words; empty lines are no words)
-- occurs in at least one of the texts under full Unicode case folding ("GRÖSSE" finds
-- "Größe"); no words find everything, NULL texts hold nothing. Words are compared as text,
-- never as patterns ("%", "_" stand for themselves). Words and texts of ASCII alone compare
-- in ASCII lower case, as the file engine does; otherwise the letters that fold to more than
-- one letter are replaced by their folding, and the rest folds as lower(upper()) does (the
-- database's character type must know Unicode, see docs/SERVER.md). The texts are searched
-- joined by line ends: a word holds none, so it is found in the joined text exactly when it
-- is found in one of the texts.
CREATE OR REPLACE FUNCTION quil_search(words text, VARIADIC texts text[])
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $body$
DECLARE
    joined text := coalesce(array_to_string(texts, E'\n'), '');
    wanted text := coalesce(words, '');
    -- The letters whose folding is longer than one letter, each with its folding.
    multiple CONSTANT text[] := ARRAY[
        [U&'\00DF', U&'\0073\0073'], [U&'\0130', U&'\0069\0307'], [U&'\0149', U&'\02BC\006E'],
        [U&'\01F0', U&'\006A\030C'], [U&'\0390', U&'\03B9\0308\0301'], [U&'\03B0', U&'\03C5\0308\0301'],
        [U&'\0587', U&'\0565\0582'], [U&'\1E96', U&'\0068\0331'], [U&'\1E97', U&'\0074\0308'],
        [U&'\1E98', U&'\0077\030A'], [U&'\1E99', U&'\0079\030A'], [U&'\1E9A', U&'\0061\02BE'],
        [U&'\1E9E', U&'\0073\0073'], [U&'\1F50', U&'\03C5\0313'], [U&'\1F52', U&'\03C5\0313\0300'],
        [U&'\1F54', U&'\03C5\0313\0301'], [U&'\1F56', U&'\03C5\0313\0342'], [U&'\1F80', U&'\1F00\03B9'],
        [U&'\1F81', U&'\1F01\03B9'], [U&'\1F82', U&'\1F02\03B9'], [U&'\1F83', U&'\1F03\03B9'],
        [U&'\1F84', U&'\1F04\03B9'], [U&'\1F85', U&'\1F05\03B9'], [U&'\1F86', U&'\1F06\03B9'],
        [U&'\1F87', U&'\1F07\03B9'], [U&'\1F88', U&'\1F00\03B9'], [U&'\1F89', U&'\1F01\03B9'],
        [U&'\1F8A', U&'\1F02\03B9'], [U&'\1F8B', U&'\1F03\03B9'], [U&'\1F8C', U&'\1F04\03B9'],
        [U&'\1F8D', U&'\1F05\03B9'], [U&'\1F8E', U&'\1F06\03B9'], [U&'\1F8F', U&'\1F07\03B9'],
        [U&'\1F90', U&'\1F20\03B9'], [U&'\1F91', U&'\1F21\03B9'], [U&'\1F92', U&'\1F22\03B9'],
        [U&'\1F93', U&'\1F23\03B9'], [U&'\1F94', U&'\1F24\03B9'], [U&'\1F95', U&'\1F25\03B9'],
        [U&'\1F96', U&'\1F26\03B9'], [U&'\1F97', U&'\1F27\03B9'], [U&'\1F98', U&'\1F20\03B9'],
        [U&'\1F99', U&'\1F21\03B9'], [U&'\1F9A', U&'\1F22\03B9'], [U&'\1F9B', U&'\1F23\03B9'],
        [U&'\1F9C', U&'\1F24\03B9'], [U&'\1F9D', U&'\1F25\03B9'], [U&'\1F9E', U&'\1F26\03B9'],
        [U&'\1F9F', U&'\1F27\03B9'], [U&'\1FA0', U&'\1F60\03B9'], [U&'\1FA1', U&'\1F61\03B9'],
        [U&'\1FA2', U&'\1F62\03B9'], [U&'\1FA3', U&'\1F63\03B9'], [U&'\1FA4', U&'\1F64\03B9'],
        [U&'\1FA5', U&'\1F65\03B9'], [U&'\1FA6', U&'\1F66\03B9'], [U&'\1FA7', U&'\1F67\03B9'],
        [U&'\1FA8', U&'\1F60\03B9'], [U&'\1FA9', U&'\1F61\03B9'], [U&'\1FAA', U&'\1F62\03B9'],
        [U&'\1FAB', U&'\1F63\03B9'], [U&'\1FAC', U&'\1F64\03B9'], [U&'\1FAD', U&'\1F65\03B9'],
        [U&'\1FAE', U&'\1F66\03B9'], [U&'\1FAF', U&'\1F67\03B9'], [U&'\1FB2', U&'\1F70\03B9'],
        [U&'\1FB3', U&'\03B1\03B9'], [U&'\1FB4', U&'\03AC\03B9'], [U&'\1FB6', U&'\03B1\0342'],
        [U&'\1FB7', U&'\03B1\0342\03B9'], [U&'\1FBC', U&'\03B1\03B9'], [U&'\1FC2', U&'\1F74\03B9'],
        [U&'\1FC3', U&'\03B7\03B9'], [U&'\1FC4', U&'\03AE\03B9'], [U&'\1FC6', U&'\03B7\0342'],
        [U&'\1FC7', U&'\03B7\0342\03B9'], [U&'\1FCC', U&'\03B7\03B9'], [U&'\1FD2', U&'\03B9\0308\0300'],
        [U&'\1FD3', U&'\03B9\0308\0301'], [U&'\1FD6', U&'\03B9\0342'], [U&'\1FD7', U&'\03B9\0308\0342'],
        [U&'\1FE2', U&'\03C5\0308\0300'], [U&'\1FE3', U&'\03C5\0308\0301'], [U&'\1FE4', U&'\03C1\0313'],
        [U&'\1FE6', U&'\03C5\0342'], [U&'\1FE7', U&'\03C5\0308\0342'], [U&'\1FF2', U&'\1F7C\03B9'],
        [U&'\1FF3', U&'\03C9\03B9'], [U&'\1FF4', U&'\03CE\03B9'], [U&'\1FF6', U&'\03C9\0342'],
        [U&'\1FF7', U&'\03C9\0342\03B9'], [U&'\1FFC', U&'\03C9\03B9'], [U&'\FB00', U&'\0066\0066'],
        [U&'\FB01', U&'\0066\0069'], [U&'\FB02', U&'\0066\006C'], [U&'\FB03', U&'\0066\0066\0069'],
        [U&'\FB04', U&'\0066\0066\006C'], [U&'\FB05', U&'\0073\0074'], [U&'\FB06', U&'\0073\0074'],
        [U&'\FB13', U&'\0574\0576'], [U&'\FB14', U&'\0574\0565'], [U&'\FB15', U&'\0574\056B'],
        [U&'\FB16', U&'\057E\0576'], [U&'\FB17', U&'\0574\056D']];
    pair text[];
    word text;
BEGIN
    IF octet_length(joined) = char_length(joined)
            AND octet_length(wanted) = char_length(wanted) THEN
        -- Under the collation "C", lower() changes only A to Z.
        joined := lower(joined COLLATE "C");
        wanted := lower(wanted COLLATE "C");
    ELSE
        IF joined || wanted ~ '[\u00DF\u0130\u0149\u01F0\u0390\u03B0\u0587\u1E96-\u1E9E\u1F50-\u1F56\u1F80-\u1FFC\uFB00-\uFB17]' THEN
            FOREACH pair SLICE 1 IN ARRAY multiple LOOP
                joined := replace(joined, pair[1], pair[2]);
                wanted := replace(wanted, pair[1], pair[2]);
            END LOOP;
        END IF;
        joined := lower(upper(joined));
        wanted := lower(upper(wanted));
    END IF;
    FOREACH word IN ARRAY string_to_array(wanted, E'\n') LOOP
        CONTINUE WHEN word = '';
        IF strpos(joined, word) = 0 THEN
            RETURN false;
        END IF;
    END LOOP;
    RETURN true;
END
$body$;
