# The filter language: lexer, parser, syntax tree and compiler to SQL, with the SQLite functions
# that compiled filters call.
target_sources(tarvolin_filter PRIVATE
  filter.cpp
  filter_ast.h
  filter_compiler.h filter_compiler.cpp
  filter_dialect.h
  filter_sqlite.h filter_sqlite.cpp
  filter_postgres.h filter_postgres.cpp
  filter_error.h
  filter_lexer.h filter_lexer.cpp
  filter_literals.h filter_literals.cpp
  filter_parser.h filter_parser.cpp
  filter_textsearch.h filter_textsearch.cpp
  filter_unicode.h
  sqlitefunctions.h sqlitefunctions.cpp)
